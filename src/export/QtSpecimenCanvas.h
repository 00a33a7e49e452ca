#pragma once

#include "export/SpecimenCanvas.h"
#include "platform/FaceLocation.h"
#include "render/FaceRenderer.h"

#include <QFont>
#include <QHash>

#include <array>
#include <functional>
#include <optional>

class FontFace;
class PrivateFontCopies;
class QPainter;

// A specimen canvas over a QPainter whose device counts 72 dots per inch (a PDF page at resolution 72, or
// an image at 72 dpi, possibly scaled): one device unit is one point.
//
// System texts are set in the desktop's fonts (QFontDatabase::systemFont) and wrapped by QTextLayout.
// A face's lines are measured on the exact face (FaceRenderer: its file, collection member and named
// instance), whichever way they are drawn:
// - as text, so a PDF embeds the face and the text stays selectable, only when Qt's font for the face's
//   names is provably the face's own file (its head and name tables are the face's; a face Qt does not
//   read from its own folders is lent to it from a private copy, when the canvas has copies to make and
//   the file fits their bounds), the face is no named instance (Qt applies no variations), and its licence
//   lets it be embedded (fsType has neither the restricted bit 0x0002 nor the bitmap-only bit 0x0200;
//   Qt's PDF writer would embed it regardless). The characters the face lacks are drawn in the fallback
//   face the screen draws them in (a Latin sample on an Adlam sheet, as on the Adlam card; the Thai and
//   Japanese words of a Latin face's sample), each face's glyphs set where the renderer lays them out: as
//   text too where the fallback face passes the same tests, else as its outlines;
// - otherwise as the exact face's outlines, filled as vector paths, fallback faces included;
// - bitmap-only and colour faces, which have no outlines that show them whole, as rendered images at
//   four times their size;
// - a face that cannot be found or opened in the application's default font, as text.
// How each face is drawn is decided once per canvas.
class QtSpecimenCanvas final : public SpecimenCanvas {
public:
    enum class LineKind { text, outline, image, substitute };
    // Where a record's face lives; the process's PostScript resolver by default.
    using Resolver = std::function<std::optional<FaceLocation>(const FontRecord& face)>;

    // pageHeight in points turns the layout's y-up positions into the device's y-down ones. Without
    // copies, a face Qt does not read itself is drawn in outlines; the copies must outlive the painter's
    // device.
    QtSpecimenCanvas(QPainter& painter, double pageHeight, FaceRenderer& renderer, PrivateFontCopies* copies = nullptr,
        Resolver resolver = {});

    double blockHeight(const QString& text, BlockStyle style, double width) override;
    void drawBlock(const QString& text, BlockStyle style, const QRectF& rect) override;
    LineMetrics lineMetrics(const FontRecord& face, double size) override;
    void drawLine(
        const QString& text, const FontRecord& face, double size, QPointF baselineStart, double maxWidth) override;

    // How many lines were drawn each way so far: a line of the text kind counts as drawn in outlines when
    // some of its characters are, in a fallback face that cannot be set as text.
    int lineCount(LineKind kind) const { return m_lineCounts[static_cast<std::size_t>(kind)]; }
    // How the face's lines are drawn on this canvas.
    LineKind lineKind(const FontRecord& face);
    bool reads(const FontRecord& face) override;

private:
    struct FaceChoice {
        LineKind kind = LineKind::substitute;
        FaceLocation location;
        QFont font; // the face as Qt draws it, for text lines
    };

    const FaceChoice& choiceFor(const FontRecord& face);
    const FaceChoice& fallbackChoiceFor(const FaceLocation& location);
    // Without names, those the face gives itself.
    FaceChoice choose(const FaceLocation& location, QStringList families, QString style) const;
    std::optional<QFont> provenFont(const QStringList& families, const QString& style, const FontFace& opened) const;
    LineKind draw(const FaceChoice& choice, FaceRenderer::Request& request, QPointF origin);
    LineKind setRuns(const FaceRenderer::Outline& outline, const FaceChoice& lineFace, double size, QPointF origin);
    QFont blockFont(BlockStyle style) const;

    QPainter& m_painter;
    double m_pageHeight;
    FaceRenderer& m_renderer;
    PrivateFontCopies* m_copies;
    Resolver m_resolver;
    QHash<QString, FaceChoice> m_choices; // by PostScript name and file
    QHash<QString, FaceChoice> m_fallbackChoices; // by file and face index
    std::array<int, 4> m_lineCounts {};
};
