#include "export/QtSpecimenCanvas.h"

#include "platform/FontFace.h"
#include "platform/FontNames.h"
#include "platform/PostScriptResolver.h"
#include "platform/PrivateFontCopies.h"
#include "render/FaceRenderer.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QPainter>
#include <QRawFont>
#include <QTextLayout>
#include <QtEndian>

#include <algorithm>
#include <cmath>

#include <ft2build.h>
#include FT_FREETYPE_H

namespace {

// fsType bits that forbid embedding the outlines: restricted licence, and bitmap embedding only.
constexpr quint16 kRestrictedLicense = 0x0002;
constexpr quint16 kBitmapEmbeddingOnly = 0x0200;
// Bitmap-only faces are drawn from images rendered at this many device pixels per point.
constexpr double kImageScale = 4;

QColor black()
{
    return QColor::fromRgbF(0, 0, 0, 1);
}

QColor grey()
{
    return QColor::fromRgbF(0.45f, 0.45f, 0.45f, 1);
}

// Lays the text out in lines of this width from the block's top; answers the height they take.
double layOut(QTextLayout& layout, double width)
{
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    double height = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, height));
        height += line.height();
    }
    layout.endLayout();
    return height;
}

bool hasColourGlyphs(const FontFace& face)
{
    return face.hasTable(FontFace::tag("COLR")) || face.hasTable(FontFace::tag("CBDT"))
        || face.hasTable(FontFace::tag("sbix")) || face.hasTable(FontFace::tag("SVG "));
}

FaceRenderer::Request lineRequest(const FaceLocation& location, const QString& text, double size, double maxWidth)
{
    FaceRenderer::Request request;
    request.face = location;
    request.text = text;
    request.pixelSize = size;
    request.color = black();
    request.maxWidth = maxWidth;
    request.overflow = FaceRenderer::Overflow::elide;
    request.maxLines = 1;
    return request;
}

} // namespace

QtSpecimenCanvas::QtSpecimenCanvas(
    QPainter& painter, double pageHeight, FaceRenderer& renderer, PrivateFontCopies* copies, Resolver resolver)
    : m_painter(painter)
    , m_pageHeight(pageHeight)
    , m_renderer(renderer)
    , m_copies(copies)
    , m_resolver(std::move(resolver))
{
    if (!m_resolver) {
        m_resolver = [](const FontRecord& face) {
            return PostScriptResolver::shared().resolve(face.postScriptName, face.filePath);
        };
    }
}

QFont QtSpecimenCanvas::blockFont(BlockStyle style) const
{
    QFont font = QFontDatabase::systemFont(
        style == BlockStyle::footer ? QFontDatabase::FixedFont : QFontDatabase::GeneralFont);
    switch (style) {
    case BlockStyle::familyName:
        font.setWeight(QFont::Medium);
        font.setPointSizeF(26);
        break;
    case BlockStyle::metadata:
        font.setWeight(QFont::Normal);
        font.setPointSizeF(9);
        break;
    case BlockStyle::heading:
        font.setWeight(QFont::DemiBold);
        font.setPointSizeF(7.5);
        break;
    case BlockStyle::footer:
        font.setWeight(QFont::Normal);
        font.setPointSizeF(7);
        break;
    }
    return font;
}

double QtSpecimenCanvas::blockHeight(const QString& text, BlockStyle style, double width)
{
    QTextLayout layout(text, blockFont(style), m_painter.device());
    return layOut(layout, width);
}

void QtSpecimenCanvas::drawBlock(const QString& text, BlockStyle style, const QRectF& rect)
{
    QTextLayout layout(text, blockFont(style), m_painter.device());
    layOut(layout, rect.width());
    const QPointF topLeft(rect.x(), m_pageHeight - (rect.y() + rect.height()));
    m_painter.setPen(style == BlockStyle::familyName ? black() : grey());
    // A frame shows only the lines that fit in its height; a measured block always fits.
    constexpr double kTolerance = 0.01;
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine line = layout.lineAt(i);
        if (line.position().y() + line.height() > rect.height() + kTolerance)
            break;
        line.draw(&m_painter, topLeft);
    }
}

SpecimenCanvas::LineMetrics QtSpecimenCanvas::lineMetrics(const FontRecord& face, double size)
{
    const FaceRenderer::Metrics metrics = m_renderer.measure(lineRequest(choiceFor(face).location, {}, size, 0));
    return { metrics.ascent, metrics.descent };
}

void QtSpecimenCanvas::drawLine(
    const QString& text, const FontRecord& face, double size, QPointF baselineStart, double maxWidth)
{
    const FaceChoice& choice = choiceFor(face);
    const QPointF origin(baselineStart.x(), m_pageHeight - baselineStart.y());
    FaceRenderer::Request request = lineRequest(choice.location, text, size, maxWidth);
    ++m_lineCounts[static_cast<std::size_t>(draw(choice, request, origin))];
}

QtSpecimenCanvas::LineKind QtSpecimenCanvas::draw(
    const FaceChoice& choice, FaceRenderer::Request& request, QPointF origin)
{
    if (choice.kind == LineKind::substitute) {
        // The font the renderer measured the line in.
        QFont font = QGuiApplication::font();
        font.setPixelSize(std::max(1, static_cast<int>(std::lround(request.pixelSize))));
        m_painter.setFont(font);
        m_painter.setPen(black());
        m_painter.drawText(
            origin, QFontMetricsF(font, m_painter.device()).elidedText(request.text, Qt::ElideRight, request.maxWidth));
        return LineKind::substitute;
    }
    if (choice.kind == LineKind::text) {
        const FaceRenderer::Metrics measured = m_renderer.measure(request);
        if (!measured.borrowedCharacters) {
            // Cut where the exact face's measure cuts it.
            QString shown = request.text;
            if (measured.truncated) {
                if (const auto outline = m_renderer.outline(request); outline && !outline->lines.isEmpty())
                    shown = outline->lines.first();
            }
            QFont font = choice.font;
            font.setPointSizeF(request.pixelSize);
            m_painter.setFont(font);
            m_painter.setPen(black());
            m_painter.drawText(origin, shown);
            return LineKind::text;
        }
    }
    if (choice.kind != LineKind::image) {
        if (const auto outline = m_renderer.outline(request)) {
            if (choice.kind == LineKind::outline) {
                m_painter.fillPath(outline->path.translated(origin), black());
                return LineKind::outline;
            }
            return setRuns(*outline, choice, request.pixelSize, origin);
        }
    }
    request.devicePixelRatio = kImageScale;
    const FaceRenderer::Sample sample = m_renderer.render(request);
    if (!sample.isNull())
        m_painter.drawImage(origin - sample.origin, sample.image);
    return LineKind::image;
}

QtSpecimenCanvas::LineKind QtSpecimenCanvas::setRuns(
    const FaceRenderer::Outline& outline, const FaceChoice& lineFace, double size, QPointF origin)
{
    // Qt's font of the face, kept to the face's own glyphs, would set boxes for the characters the face
    // lacks, and Qt's own fallback is not the screen's: each face's glyphs go where the renderer lays them
    // out, as text in a face that may be embedded (the fallback faces too), else as their outlines.
    bool allText = true;
    for (const FaceRenderer::GlyphRun& run : outline.runs) {
        const FaceChoice& choice = run.face == lineFace.location ? lineFace : fallbackChoiceFor(run.face);
        if (choice.kind != LineKind::text) {
            m_painter.fillPath(run.path.translated(origin), black());
            allText = false;
            continue;
        }
        QRawFont font = QRawFont::fromFont(choice.font);
        font.setPixelSize(size);
        QGlyphRun glyphs;
        glyphs.setRawFont(font);
        glyphs.setGlyphIndexes(run.glyphs);
        glyphs.setPositions(run.positions);
        m_painter.setPen(black());
        m_painter.drawGlyphRun(origin, glyphs);
    }
    return allText ? LineKind::text : LineKind::outline;
}

QtSpecimenCanvas::LineKind QtSpecimenCanvas::lineKind(const FontRecord& face)
{
    return choiceFor(face).kind;
}

bool QtSpecimenCanvas::reads(const FontRecord& face)
{
    // Without a file the face is the system's to substitute, as any program would.
    return face.filePath.isEmpty() || choiceFor(face).kind != LineKind::substitute;
}

const QtSpecimenCanvas::FaceChoice& QtSpecimenCanvas::choiceFor(const FontRecord& face)
{
    const QString key = face.postScriptName + QChar(u'\0') + face.filePath;
    auto it = m_choices.find(key);
    if (it == m_choices.end()) {
        const std::optional<FaceLocation> location = m_resolver(face);
        it = m_choices.insert(
            key, location && location->isValid() ? choose(*location, { face.family }, face.style) : FaceChoice {});
    }
    return it.value();
}

const QtSpecimenCanvas::FaceChoice& QtSpecimenCanvas::fallbackChoiceFor(const FaceLocation& location)
{
    const QString key = location.filePath + QChar(u'\0') + QString::number(location.faceIndex);
    auto it = m_fallbackChoices.find(key);
    if (it == m_fallbackChoices.end())
        it = m_fallbackChoices.insert(key, location.isValid() ? choose(location, {}, {}) : FaceChoice {});
    return it.value();
}

QtSpecimenCanvas::FaceChoice QtSpecimenCanvas::choose(
    const FaceLocation& location, QStringList families, QString style) const
{
    FaceChoice choice;
    const std::optional<FontFace> opened = FontFace::open(location);
    if (!opened)
        return choice;
    choice.location = location;
    if (!FT_IS_SCALABLE(opened->handle()) || hasColourGlyphs(*opened)) {
        choice.kind = LineKind::image;
        return choice;
    }
    choice.kind = LineKind::outline;
    if (location.namedInstance() != 0)
        return choice;
    const QByteArray os2 = opened->os2Table();
    const quint16 fsType = os2.size() >= 10 ? qFromBigEndian<quint16>(os2.constData() + 8) : 0;
    if (fsType & (kRestrictedLicense | kBitmapEmbeddingOnly))
        return choice;
    if (families.isEmpty()) {
        // A fallback face, which the library may not list: known by the names it gives itself.
        for (const FontNames::NameId id : { FontNames::typographicFamily, FontNames::family }) {
            if (const std::optional<QString> family = opened->name(id); family && !families.contains(*family))
                families.append(*family);
        }
        style = opened->name(FontNames::typographicSubfamily)
                    .value_or(opened->name(FontNames::subfamily).value_or(QString()));
    }
    std::optional<QFont> font = provenFont(families, style, *opened);
    if (!font && m_copies) {
        // A copy lent under the same names as a font Qt already has may stand beside it under another
        // foundry rather than in its place.
        const QStringList lent = m_copies->familiesOf(location.filePath);
        if (!lent.isEmpty()) {
            QStringList lentAs = lent;
            const QStringList known = QFontDatabase::families();
            for (const QString& family : lent) {
                const QString withFoundry = family + QStringLiteral(" [");
                for (const QString& name : known) {
                    if (name.startsWith(withFoundry, Qt::CaseInsensitive))
                        lentAs.append(name);
                }
            }
            font = provenFont(lentAs, style, *opened);
        }
    }
    if (font) {
        choice.kind = LineKind::text;
        choice.font = *font;
    }
    return choice;
}

std::optional<QFont> QtSpecimenCanvas::provenFont(
    const QStringList& families, const QString& style, const FontFace& opened) const
{
    // Qt matches a font by family and style name, and may take another file carrying the same names:
    // only the face's own tables prove it is the face.
    const QByteArray head = opened.table(FontFace::tag("head"));
    const QByteArray name = opened.table(FontFace::tag("name"));
    if (head.isEmpty())
        return std::nullopt;
    for (const QString& family : families) {
        QFont font(family);
        font.setStyleName(style);
        font.setHintingPreference(QFont::PreferNoHinting);
        // The face's own glyphs only, as the exact face measures and outlines the line: characters it
        // lacks are not borrowed from other fonts (which would then be embedded too).
        font.setStyleStrategy(QFont::NoFontMerging);
        const QRawFont raw = QRawFont::fromFont(font);
        if (raw.isValid() && raw.fontTable("head") == head && raw.fontTable("name") == name)
            return font;
    }
    return std::nullopt;
}
