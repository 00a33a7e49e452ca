#include "platform/TesseractRecognizer.h"

#include "platform/GreyImage.h"

#include <omp.h>
#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

// The calling thread's engine; null when the language data could not be loaded.
tesseract::TessBaseAPI* threadEngine()
{
    struct Engine {
        std::unique_ptr<tesseract::TessBaseAPI> api;
        bool tried = false;
    };
    thread_local Engine engine;
    if (!engine.tried) {
        engine.tried = true;
        // Tesseract spreads each recognition over OpenMP threads (its own num_threads clauses ask for up to
        // ten) that spin while they wait for work: on a busy machine that costs far more than it gains on one
        // word. No parallel region of this thread runs in parallel; callers that want more recognise on
        // several threads.
        omp_set_max_active_levels(0);
        auto api = std::make_unique<tesseract::TessBaseAPI>();
        // The dictionaries would pull a word towards a known one: the shape drawn matters here, not its
        // spelling. They can only be turned off while the engine starts.
        const std::vector<std::string> names { "load_system_dawg", "load_freq_dawg" };
        const std::vector<std::string> values { "0", "0" };
        if (api->Init(nullptr, "fra+eng", tesseract::OEM_LSTM_ONLY, nullptr, 0, &names, &values, false) == 0) {
            api->SetPageSegMode(tesseract::PSM_AUTO);
            // Without a resolution in the image, Tesseract guesses one and says so on stderr at each call.
            api->SetVariable("user_defined_dpi", "300");
            // Only letter words are ever compared, and the engine takes the i of many fonts (the serifed
            // i of a monospace above all) for a 1, or an o for a 0, which cuts a word in two: "Studio"
            // came back as "Stud1o", read as "Stud". Without digits it picks the letter it saw.
            api->SetVariable("tessedit_char_blacklist", "0123456789");
            engine.api = std::move(api);
        }
    }
    return engine.api.get();
}

// Appends a recognised symbol and its box to the line, one box per UTF-16 unit.
void append(TextRecognizer::Line& line, const QString& symbol, const QRectF& box)
{
    line.text += symbol;
    for (qsizetype i = 0; i < symbol.size(); ++i)
        line.boxes.append(box);
}

} // namespace

TesseractRecognizer& TesseractRecognizer::shared()
{
    static TesseractRecognizer recognizer;
    return recognizer;
}

QSize TesseractRecognizer::preparedSize(QSize size)
{
    if (size.isEmpty())
        return size;
    const int longSide = std::max(size.width(), size.height());
    double scale = 1;
    if (longSide > kMaxSide)
        scale = double(kMaxSide) / longSide;
    else if (size.height() < kSmallHeight)
        scale = std::min(2.0, double(kMaxSide) / longSide);
    return QSize(
        std::max(1, int(std::lround(size.width() * scale))), std::max(1, int(std::lround(size.height() * scale))));
}

TextRecognizer::Result TesseractRecognizer::recognize(const QImage& image)
{
    Result result;
    tesseract::TessBaseAPI* api = threadEngine();
    if (!api) {
        result.error
            = tr("La reconnaissance de texte n'est pas disponible : les données de Tesseract sont introuvables.");
        return result;
    }
    const QImage grey = GreyImage::overBlack(image, preparedSize(image.size()));
    if (grey.isNull()) {
        result.error = tr("La reconnaissance de texte n'a pas pu lire l'image.");
        return result;
    }
    api->SetImage(grey.constBits(), grey.width(), grey.height(), 1, static_cast<int>(grey.bytesPerLine()));
    if (api->Recognize(nullptr) != 0) {
        api->Clear();
        result.error = tr("La reconnaissance de texte a échoué.");
        return result;
    }
    const double width = grey.width();
    const double height = grey.height();
    std::unique_ptr<tesseract::ResultIterator> it(api->GetIterator());
    if (it) {
        std::optional<TextRecognizer::Line> line;
        do {
            if (it->Empty(tesseract::RIL_SYMBOL))
                continue;
            if (it->IsAtBeginningOf(tesseract::RIL_TEXTLINE)) {
                if (line && !line->text.isEmpty())
                    result.lines.append(std::move(*line));
                line.emplace();
            } else if (it->IsAtBeginningOf(tesseract::RIL_WORD) && line && !line->text.isEmpty()) {
                line->text += QLatin1Char(' ');
                line->boxes.append(std::nullopt);
            }
            if (!line)
                line.emplace();
            const std::unique_ptr<char[]> text(it->GetUTF8Text(tesseract::RIL_SYMBOL));
            int left = 0, top = 0, right = 0, bottom = 0;
            if (!text || !it->BoundingBox(tesseract::RIL_SYMBOL, &left, &top, &right, &bottom))
                continue;
            // Tesseract's boxes run from the top left in pixels of the copy; ours from the bottom left, in
            // fractions of the image.
            const QRectF box(left / width, 1.0 - bottom / height, (right - left) / width, (bottom - top) / height);
            append(*line, QString::fromUtf8(text.get()), box);
        } while (it->Next(tesseract::RIL_SYMBOL));
        if (line && !line->text.isEmpty())
            result.lines.append(std::move(*line));
    }
    api->Clear();
    return result;
}
