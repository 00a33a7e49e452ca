/*
 * Checks that TesseractRecognizer, when the library it is given cannot serve, answers with one
 * French "not available" error and no recognized lines instead of failing outright.
 */
#include "platform/TesseractRecognizer.h"

#include <gtest/gtest.h>

TEST(TesseractRecognizer, withoutTheLibraryRecognitionAnswersThatItIsNotAvailable)
{
    struct Case {
        const char* what;
        const char* library;
    };
    const Case cases[] = {
        { "no such library", "libtesseract-absent.so.5" },
        // A library that loads but lacks Tesseract's functions (zlib is always there under Qt).
        { "a library without Tesseract's functions", "libz.so.1" },
    };
    // Any small blank image serves as input, because neither case ever gets as far as recognizing
    // it.
    QImage image(60, 20, QImage::Format_RGB32);
    image.fill(Qt::white);
    for (const Case& c : cases) {
        // The constructor takes the library to load, so each case can name a library that is
        // absent or one that holds no Tesseract functions.
        TesseractRecognizer recognizer(c.library);
        const TextRecognizer::Result result = recognizer.recognize(image);
        ASSERT_TRUE(result.error) << c.what;
        // Both cases must produce the same message, so users see no difference between a missing
        // library and a wrong one.
        EXPECT_EQ(*result.error,
            QStringLiteral(
                "La reconnaissance de texte n'est pas disponible : la bibliothèque de Tesseract est introuvable."))
            << c.what;
        EXPECT_TRUE(result.lines.isEmpty()) << c.what;
    }
}
