#pragma once

#include <QImage>
#include <QList>
#include <QRectF>
#include <QString>

#include <optional>

// Text recognition in an image, behind one interface so tests can stand a scripted recognizer in its place.
class TextRecognizer {
public:
    // One recognised line. Boxes are normalised to the image (0 to 1 on both axes, origin at the bottom
    // left), one per UTF-16 unit of the text: the box of the recognised character that unit belongs to,
    // nothing for the spaces put between words.
    struct Line {
        QString text;
        QList<std::optional<QRectF>> boxes;

        // The union of the boxes of the units in [start, start + length); nothing when none has a box.
        std::optional<QRectF> box(qsizetype start, qsizetype length) const;
    };

    // The lines in reading order, or the reason recognition could not run (a text for the user).
    struct Result {
        QList<Line> lines;
        std::optional<QString> error;
    };

    virtual ~TextRecognizer() = default;

    // Slow: call it off the main thread. Safe from several threads at once.
    virtual Result recognize(const QImage& image) = 0;
};
