#pragma once

#include "platform/TextRecognizer.h"

#include <QByteArray>
#include <QCoreApplication>

// Text recognition by Tesseract 5 (LSTM engine, French then English, automatic page segmentation, no
// dictionary correction, so a word is read as drawn, not as the nearest dictionary word). It reads
// letters and signs, never digits: identification compares letter words only, and a letter the engine
// takes for a digit cuts its word in two.
//
// Each thread that recognises keeps its own engine, created at its first call (loading the language data
// takes a fraction of a second) and released when the thread ends; an engine is never shared between
// threads. Tesseract reads a grey copy of the image: the long side at most 4,096 pixels, and a picture
// under 300 pixels high drawn twice as large, since small print reads poorly. Boxes are given back
// normalised, so they fit the original image whatever the copy's scale.
//
// The library is loaded at the first recognition, not with the program (TesseractLibrary); without it the
// answer is an error for the user, as without the language data.
class TesseractRecognizer final : public TextRecognizer {
    Q_DECLARE_TR_FUNCTIONS(TesseractRecognizer)

public:
    static constexpr int kMaxSide = 4096;
    static constexpr int kSmallHeight = 300;
    static constexpr const char* kLibrary = "libtesseract.so.5";

    // A recognizer over the library of that file name (another than Tesseract's only in tests).
    explicit TesseractRecognizer(QByteArray library = kLibrary);

    // The process's recognizer.
    static TesseractRecognizer& shared();

    Result recognize(const QImage& image) override;

    // The size of the copy Tesseract reads.
    static QSize preparedSize(QSize size);

private:
    QByteArray m_library;
};
