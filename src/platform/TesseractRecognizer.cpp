#include "platform/TesseractRecognizer.h"

#include "platform/GreyImage.h"
#include "platform/TesseractLibrary.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <optional>

namespace {

// One engine of one library, released with the thread that made it.
struct Engine {
    TessBaseAPI* api = nullptr; // null when the language data could not be loaded
    decltype(&TessBaseAPIDelete) deleteEngine = nullptr;

    Engine() = default;
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;
    ~Engine()
    {
        if (api)
            deleteEngine(api);
    }
};

// The calling thread's engine of that library; null when the language data could not be loaded.
TessBaseAPI* threadEngine(const TesseractLibrary& library)
{
    thread_local std::map<const TesseractLibrary*, Engine> engines;
    const auto [it, made] = engines.try_emplace(&library);
    Engine& engine = it->second;
    if (!made)
        return engine.api;
    // Tesseract spreads each recognition over OpenMP threads (its own num_threads clauses ask for up to
    // ten) that spin while they wait for work: on a busy machine that costs far more than it gains on one
    // word. No parallel region of this thread runs in parallel; callers that want more recognise on
    // several threads.
    if (library.setMaxActiveLevels)
        library.setMaxActiveLevels(0);
    TessBaseAPI* api = library.createEngine();
    if (!api)
        return nullptr;
    // The dictionaries would pull a word towards a known one: the shape drawn matters here, not its
    // spelling. They can only be turned off while the engine starts.
    char loadSystemDawg[] = "load_system_dawg";
    char loadFreqDawg[] = "load_freq_dawg";
    char off[] = "0";
    char* names[] = { loadSystemDawg, loadFreqDawg };
    char* values[] = { off, off };
    if (library.init(api, nullptr, "fra+eng", tesseract::OEM_LSTM_ONLY, nullptr, 0, names, values, 2, false) != 0) {
        library.deleteEngine(api);
        return nullptr;
    }
    library.setPageSegMode(api, tesseract::PSM_AUTO);
    // Without a resolution in the image, Tesseract guesses one and says so on stderr at each call.
    library.setVariable(api, "user_defined_dpi", "300");
    // Only letter words are ever compared, and the engine takes the i of many fonts (the serifed
    // i of a monospace above all) for a 1, or an o for a 0, which cuts a word in two: "Studio"
    // came back as "Stud1o", read as "Stud". Without digits it picks the letter it saw.
    library.setVariable(api, "tessedit_char_blacklist", "0123456789");
    engine.api = api;
    engine.deleteEngine = library.deleteEngine;
    return api;
}

// Appends a recognised symbol and its box to the line, one box per UTF-16 unit.
void append(TextRecognizer::Line& line, const QString& symbol, const QRectF& box)
{
    line.text += symbol;
    for (qsizetype i = 0; i < symbol.size(); ++i)
        line.boxes.append(box);
}

} // namespace

TesseractRecognizer::TesseractRecognizer(QByteArray library)
    : m_library(std::move(library))
{
}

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
    const TesseractLibrary* library = TesseractLibrary::load(m_library);
    if (!library) {
        result.error
            = tr("La reconnaissance de texte n'est pas disponible : la bibliothèque de Tesseract est introuvable.");
        return result;
    }
    TessBaseAPI* api = threadEngine(*library);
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
    library->setImage(api, grey.constBits(), grey.width(), grey.height(), 1, static_cast<int>(grey.bytesPerLine()));
    if (library->recognize(api, nullptr) != 0) {
        library->clear(api);
        result.error = tr("La reconnaissance de texte a échoué.");
        return result;
    }
    const double width = grey.width();
    const double height = grey.height();
    const std::unique_ptr<TessResultIterator, decltype(library->deleteIterator)> it(
        library->iterator(api), library->deleteIterator);
    if (it) {
        const TessPageIterator* page = library->pageIterator(it.get());
        std::optional<TextRecognizer::Line> line;
        do {
            // A symbol has a box exactly when it is there at all: a block of picture or an empty word has
            // none, and is passed over before it can start a line or a word.
            int left = 0, top = 0, right = 0, bottom = 0;
            if (!library->boundingBox(page, tesseract::RIL_SYMBOL, &left, &top, &right, &bottom))
                continue;
            if (library->isAtBeginningOf(page, tesseract::RIL_TEXTLINE)) {
                if (line && !line->text.isEmpty())
                    result.lines.append(std::move(*line));
                line.emplace();
            } else if (library->isAtBeginningOf(page, tesseract::RIL_WORD) && line && !line->text.isEmpty()) {
                line->text += QLatin1Char(' ');
                line->boxes.append(std::nullopt);
            }
            if (!line)
                line.emplace();
            const std::unique_ptr<char[], decltype(library->deleteText)> text(
                library->text(it.get(), tesseract::RIL_SYMBOL), library->deleteText);
            if (!text)
                continue;
            // Tesseract's boxes run from the top left in pixels of the copy; ours from the bottom left, in
            // fractions of the image.
            const QRectF box(left / width, 1.0 - bottom / height, (right - left) / width, (bottom - top) / height);
            append(*line, QString::fromUtf8(text.get()), box);
        } while (library->next(it.get(), tesseract::RIL_SYMBOL));
        if (line && !line->text.isEmpty())
            result.lines.append(std::move(*line));
    }
    library->clear(api);
    return result;
}
