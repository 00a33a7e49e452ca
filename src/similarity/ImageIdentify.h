#pragma once

#include "similarity/FontSource.h"

#include <QCoreApplication>
#include <QImage>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QThreadPool;
class TextRecognizer;

// Identifying the font of a word in an image, in three pure steps and a comparison:
//   read     text recognition, the longest word, the crop around it;
//   capture  the crop as an ink map (0 background … 1 full ink), whichever of dark-on-light or light-on-dark;
//   analyze  the ink map as resolution-independent grids: the word, 56 rows of 448 cells, and one 56 × 56
//            grid per letter when the column profile splits the word into 2 to 14 letters;
//   match    the word drawn in every candidate font, analysed alike and scored against the image's grids;
//            the best face of each family, best first; a Google family the library has too is left out.
// Characters are grapheme clusters; a letter is a cluster whose first code point is Unicode Alphabetic.
// Nothing here touches shared state: every step may run on any thread.
class ImageIdentify {
    Q_DECLARE_TR_FUNCTIONS(ImageIdentify)

public:
    ImageIdentify() = delete;

    static constexpr int kRows = 56;
    static constexpr int kWordColumns = 448;
    static constexpr int kLetterColumns = 56;
    static constexpr int kMinLetters = 2;
    static constexpr int kMaxLetters = 14;
    // A crop of this many pixels or more is not analysed.
    static constexpr qint64 kMaxCapturePixels = 12'000'000;
    // Candidates between two progress reports.
    static constexpr int kProgressInterval = 200;

    struct Shape {
        std::vector<float> word; // kRows × kWordColumns, top row first
        std::vector<std::vector<float>> letters; // empty, or 2 to 14 grids of kRows × kLetterColumns, left to right
        int inkHeight = 0; // pixels
    };

    struct Reading {
        enum class Confidence { tooShort, low, medium, good };

        QString word;
        Shape shape;
        QImage crop;
        QString allText; // every line followed by a space, spaces and tabs trimmed at both ends

        Confidence confidence() const;
        static QString label(Confidence confidence);
    };

    enum class IdentifyError { noText, unusable };
    static QString errorDescription(IdentifyError error);

    // A reading, or why there is none: one of our errors, or the recognizer's own (its text alone).
    struct ReadResult {
        std::optional<Reading> reading;
        std::optional<IdentifyError> error;
        QString errorText;
    };

    struct Match {
        std::shared_ptr<const FontSource> source;
        float score = 0; // 0 … 1
    };

    // Called from worker threads with the share of candidates done; the last call, with 1.0, comes from
    // the thread that called match().
    using ProgressHandler = std::function<void(double)>;

    // Pictures with transparency are read as they look: flattened over white, or over black when their
    // ink is light (GreyImage::flattened); the reading's crop is cut from the flattened picture.
    static ReadResult read(const QImage& image, TextRecognizer& recognizer);
    static std::optional<Shape> capture(const QImage& crop);
    static std::optional<Shape> analyze(const float* map, int width, int height);

    // The word drawn in the candidate so that its ink is targetInk pixels high (between 12 and 200 points),
    // then analysed; nothing when the candidate cannot draw every character of it or the drawing is
    // degenerate.
    static std::optional<Shape> reference(const QString& word, const FontSource& source, int targetInk);
    static float score(const Shape& reading, const Shape& reference);
    // Blocks until every candidate is scored, on the pool (the identification pool when none is given;
    // never a pool the caller runs on). At most `limit` matches, best first.
    static QList<Match> match(const Reading& reading, const QList<std::shared_ptr<const FontSource>>& candidates,
        int limit, const ProgressHandler& onProgress = {}, QThreadPool* pool = nullptr);

    // Grapheme clusters.
    static qsizetype characterCount(const QString& text);
    // Spaces and tabs removed from both ends; line breaks stay.
    static QString trimmedSpacesAndTabs(const QString& text);
    // The words of a line in order: maximal runs of letters, each as (start, length) in UTF-16 units and
    // its character count.
    struct Word {
        qsizetype start = 0;
        qsizetype length = 0;
        qsizetype characters = 0;
    };
    static QList<Word> words(const QString& line);
};
