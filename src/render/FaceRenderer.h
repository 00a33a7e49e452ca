#pragma once

#include "platform/FaceLocation.h"
#include "platform/FileStamp.h"
#include "render/MemoryFont.h"

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QList>
#include <QMap>
#include <QPainterPath>
#include <QPointF>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

// Draws a text in one exact face: the face is opened from its file (collection index and named instance
// included), shaped with HarfBuzz (features, variations) and rasterised with FreeType, colour glyphs
// included (COLR v0 layers tinted from the palette, CBDT/sbix bitmaps scaled from their strike). A face
// may also come from a font held in memory (MemoryFont), such as a Google Fonts preview subset.
// Characters the face does not map are drawn, as the platform's text drawing does, in a fallback face at
// the same size: fontconfig's best match for them, else the application font (CharacterFallback).
//
// Thread-safe. A FreeType face is never used by two threads at once: each open face has a FreeType
// library of its own and is lent to one render at a time by a pool shared by every thread and every
// renderer, which keeps a bounded number of idle faces open for the next render (so a large CJK face is
// opened once, not once per thread) and closes them when the program releases memory after a pause
// (MemoryRelease). Rendered samples go into one LRU cache shared by all threads (a mutex around a hash),
// so the main thread can pick up what a worker rendered without locking a face.
// Asking for the same request again gives the same image while it stays cached.
//
// A face that cannot be opened draws the text in the application's default font (QPainter on a QImage,
// which Qt allows off the main thread), as when a platform substitutes a font for a name it does not
// know. Sample::metrics.usedFallback tells a caller that wants to know, and unreadableFile tells that the
// face's file no longer reads (gone, truncated, damaged), which the views say.
//
// What a file looks like follows the file: an idle face is lent again only while its file is the version
// it was opened from (one stat per lend, never per paint), and a request names the version of the file
// its caller shows (fileStamp, a record's), so a file read again is drawn again instead of served from the
// cache. clearCaches() drops everything (a rebuild of the index).
class FaceRenderer {
public:
    using AxisValues = QMap<QByteArray, double>; // axis tag ("wght") -> design coordinate
    using FeatureValues = QMap<QByteArray, quint32>; // feature tag ("liga") -> value (0 off, 1 on, n alternate)

    enum class Overflow { elide, clip };

    struct Request {
        FaceLocation face;
        QString postScriptName; // resolved through the resolver when `face` is not valid
        MemoryFont memoryFont; // when set, the face drawn, in place of `face` and `postScriptName`
        // The version of the face's file the caller shows (its record's); part of the cache's key only.
        FileStamp fileStamp;
        QString text;
        double pixelSize = 34; // logical pixels per em
        double devicePixelRatio = 1;
        QColor color = Qt::black;
        AxisValues variations; // applied over the named instance's coordinates
        FeatureValues features;
        double maxWidth = 0; // logical pixels; 0 means no limit
        Overflow overflow = Overflow::elide;
        int maxLines = 1; // wraps at spaces within maxWidth; explicit line breaks always break
        double maxHeight = 0; // logical pixels; 0 means no limit, else no more lines than it holds
        // Below 1: the text may be drawn smaller, down to this fraction of pixelSize, to fit maxLines,
        // maxWidth and maxHeight with its words whole (TextLayout::fitScale) before anything is cut.
        double minScale = 1;

        bool operator==(const Request& other) const = default;
    };

    // Logical pixels. Every line has the same ascent, descent and line height (those of the face).
    struct Metrics {
        double ascent = 0;
        double descent = 0;
        double lineHeight = 0; // baseline to baseline
        double advance = 0; // of the widest line, after eliding
        int lineCount = 0;
        bool truncated = false; // elided, clipped or lines dropped
        bool usedFallback = false; // the face could not be opened: all of it in the default font
        // The face's file was named but did not read (gone, truncated, damaged): drawn in the fallback.
        bool unreadableFile = false;
        bool borrowedCharacters = false; // some characters the face lacks drawn in a fallback face

        double height() const { return lineCount > 0 ? ascent + descent + (lineCount - 1) * lineHeight : 0; }
    };

    struct Sample {
        QImage image; // ARGB32 premultiplied, transparent background, devicePixelRatio set; null for no ink box
        QPointF origin; // logical position in the image of the first line's pen start on its baseline
        Metrics metrics;

        bool isNull() const { return image.isNull(); }
    };

    // The glyphs one face draws side by side on one line: the requested face, or the fallback face of
    // characters it lacks. Glyph numbers are the face's own, as its file numbers them.
    struct GlyphRun {
        FaceLocation face; // empty for a font held in memory
        QList<quint32> glyphs;
        QList<QPointF> positions; // each glyph's pen, in the outline's coordinates
        QPainterPath path; // these glyphs' outlines
    };

    // A text as vector outlines, for output that must stay sharp at any scale (PDF pages).
    struct Outline {
        QPainterPath path; // logical pixels, y down, origin at the first line's pen start on its baseline
        Metrics metrics;
        QStringList lines; // each line's text as laid out; an elided line ends with its mark
        QList<GlyphRun> runs; // the same glyphs face by face, line after line, each line from left to right
    };

    // 12 MB holds some 600 card samples, about twenty screens of the browser's grid to scroll back over:
    // samples drawn in one colour are kept as coverage masks, and only the last few asked for as pixels.
    struct CacheLimits {
        int samples = 4096;
        qint64 bytes = 12ll * 1024 * 1024;
    };

    // PostScript name -> location; called from any thread, so it must be thread-safe.
    using Resolver = std::function<std::optional<FaceLocation>(const QString& postScriptName)>;

    FaceRenderer();
    explicit FaceRenderer(CacheLimits limits);
    ~FaceRenderer();
    FaceRenderer(const FaceRenderer&) = delete;
    FaceRenderer& operator=(const FaceRenderer&) = delete;

    void setResolver(Resolver resolver);

    // Cached; renders on the calling thread when the cache has no sample for this request.
    Sample render(const Request& request);
    // The cached sample, without rendering.
    std::optional<Sample> cached(const Request& request) const;
    // Shapes and lays out without rasterising, so layouts can size items cheaply.
    Metrics measure(const Request& request) const;
    // Shaped and laid out as render() does (instance and variations applied), not cached. Lines wider than
    // maxWidth are elided or left whole, never clipped. Nothing when the face cannot be opened or gives no
    // outlines that show it whole: bitmap-only faces, and colour-layer faces, whose colours one path loses.
    std::optional<Outline> outline(const Request& request) const;

    void setCacheLimits(CacheLimits limits);
    int cachedSampleCount() const;
    qint64 cachedBytes() const;
    // Drops the cached sample of the request when it was drawn in the default face (its file away then, a
    // disk unmounted): the next render reads the file again. A sample that drew its face stays.
    void forgetFailure(const Request& request);
    // Drops every cached sample and makes every render reopen its faces (files replaced on disk).
    void clearCaches();

private:
    // The application's default font through Qt, for faces that cannot be opened.
    static Sample renderWithDefaultFont(const Request& request, bool rasterise);

    struct Private;
    std::unique_ptr<Private> d;
};

size_t qHash(const FaceRenderer::Request& request, size_t seed = 0);
