#include "similarity/Fingerprint.h"

#include "platform/FontFace.h"
#include "platform/PostScriptResolver.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BBOX_H
#include FT_BITMAP_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <numeric>
#include <vector>

namespace Fingerprint {

namespace {

constexpr int kPointSize = 96;
constexpr int kCanvasSide = 128;
// The longer side of the glyph's box in the bitmap: the grids sample 120 × 120 pixels, so the grid fit
// leaves a margin; ink runs are measured on a slightly larger drawing.
constexpr double kGridFit = 102.4;
constexpr double kRunFit = 108.8;
constexpr int kCellSide = 10;
constexpr float kCellFullInk = 25500.0f; // 100 pixels of 255
constexpr unsigned char kInkThreshold = 129;
constexpr double kMinimumBoxSide = 0.5;
constexpr double kMinimumCapHeight = 1.0;
constexpr int kMinimumRendered = 4;
constexpr float kMetricWeight = 2.5f;
constexpr float kMinimumNorm = 0.0001f;

using Grid = std::array<float, kGridCells>;

// One glyph drawn white on black, top row first.
struct Canvas {
    std::array<unsigned char, kCanvasSide * kCanvasSide> pixels {};

    const unsigned char* row(int y) const { return pixels.data() + y * kCanvasSide; }
};

// The glyph of the character, or 0: only characters of the Basic Multilingual Plane take part.
FT_UInt glyphOf(FT_Face face, char16_t character)
{
    if (!face->charmap)
        return 0;
    return FT_Get_Char_Index(face, character);
}

// The character's outline, unhinted, its box centred in the bitmap with its longer side `fit` pixels long.
std::optional<Canvas> draw(FT_Face face, char16_t character, double fit)
{
    const FT_UInt glyph = glyphOf(face, character);
    if (glyph == 0)
        return std::nullopt;
    if (FT_Load_Glyph(face, glyph, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0)
        return std::nullopt;
    FT_GlyphSlot slot = face->glyph;
    if (slot->format != FT_GLYPH_FORMAT_OUTLINE)
        return std::nullopt;
    FT_Outline& outline = slot->outline;

    // The exact box of the outline (control points off the curve do not widen it).
    FT_BBox box;
    if (FT_Outline_Get_BBox(&outline, &box) != 0)
        return std::nullopt;
    const double minX = box.xMin / 64.0;
    const double minY = box.yMin / 64.0;
    const double width = (box.xMax - box.xMin) / 64.0;
    const double height = (box.yMax - box.yMin) / 64.0;
    if (width <= kMinimumBoxSide || height <= kMinimumBoxSide)
        return std::nullopt;

    const double scale = std::min(fit / height, fit / width);
    const double tx = (kCanvasSide - width * scale) * 0.5 - minX * scale;
    const double ty = (kCanvasSide - height * scale) * 0.5 - minY * scale;
    // The slot's outline is ours until the next load: scale and move it in place, in 26.6 pixels.
    for (short i = 0; i < outline.n_points; ++i) {
        FT_Vector& point = outline.points[i];
        point.x = FT_Pos(std::lround((point.x / 64.0 * scale + tx) * 64.0));
        point.y = FT_Pos(std::lround((point.y / 64.0 * scale + ty) * 64.0));
    }

    Canvas canvas;
    FT_Bitmap bitmap;
    FT_Bitmap_Init(&bitmap);
    bitmap.rows = kCanvasSide;
    bitmap.width = kCanvasSide;
    // A positive pitch puts the top row first, with the outline's y growing upwards from the bottom row.
    bitmap.pitch = kCanvasSide;
    bitmap.buffer = canvas.pixels.data();
    bitmap.num_grays = 256;
    bitmap.pixel_mode = FT_PIXEL_MODE_GRAY;
    if (FT_Outline_Get_Bitmap(FontFace::threadLibrary(), &outline, &bitmap) != 0)
        return std::nullopt;
    return canvas;
}

// The 12 × 12 mean ink of 10 × 10 pixel cells over the top-left 120 × 120 pixels.
std::optional<Grid> renderNormalized(FT_Face face, char16_t character)
{
    const std::optional<Canvas> canvas = draw(face, character, kGridFit);
    if (!canvas)
        return std::nullopt;
    Grid grid;
    for (int r = 0; r < kGridSide; ++r) {
        // A band of rows is first added up column by column, whole rows at a time: a loop of fixed length
        // over contiguous bytes, which the compiler makes vector additions of whatever it decides around
        // it. Summed cell by cell, ten bytes at a time, the loop was left one byte an addition by some
        // builds, where it took one instruction in sixteen of a first start over a large folder.
        std::array<int, kCanvasSide> columns {};
        for (int y = r * kCellSide; y < (r + 1) * kCellSide; ++y) {
            const unsigned char* row = canvas->row(y);
            for (int x = 0; x < kCanvasSide; ++x)
                columns[size_t(x)] += row[x];
        }
        for (int c = 0; c < kGridSide; ++c) {
            const auto cell = columns.cbegin() + c * kCellSide;
            grid[size_t(r * kGridSide + c)] = float(std::accumulate(cell, cell + kCellSide, 0)) / kCellFullInk;
        }
    }
    return grid;
}

// The lengths of the ink stretches along the row at that fraction of the height, left to right; nothing
// when the row holds no ink.
std::optional<std::vector<int>> horizontalInkRuns(const Canvas& canvas, double fraction)
{
    const int y = std::clamp(int(fraction * kCanvasSide), 0, kCanvasSide - 1);
    const unsigned char* row = canvas.row(y);
    std::vector<int> runs;
    int run = 0;
    for (int x = 0; x < kCanvasSide; ++x) {
        if (row[x] >= kInkThreshold) {
            ++run;
        } else if (run > 0) {
            runs.push_back(run);
            run = 0;
        }
    }
    if (run > 0)
        runs.push_back(run);
    if (runs.empty())
        return std::nullopt;
    return runs;
}

struct Stems {
    double thick = 0;
    double thin = 0;
};

// The longest and shortest ink run over the rows at a quarter, half and three quarters of the height.
Stems stemExtremes(FT_Face face, char16_t character, double capHeight)
{
    const std::optional<Canvas> canvas = draw(face, character, kRunFit);
    if (!canvas)
        return {};
    std::vector<int> runs;
    for (const double fraction : { 0.25, 0.5, 0.75 }) {
        if (const auto found = horizontalInkRuns(*canvas, fraction))
            runs.insert(runs.end(), found->begin(), found->end());
    }
    if (runs.empty())
        return {};
    const auto [shortest, longest] = std::minmax_element(runs.begin(), runs.end());
    return { double(*longest) / capHeight, double(*shortest) / capHeight };
}

// The shortest run of the row at half the height, or nothing.
std::optional<int> shortestMiddleRun(FT_Face face, char16_t character)
{
    const std::optional<Canvas> canvas = draw(face, character, kRunFit);
    if (!canvas)
        return std::nullopt;
    const auto runs = horizontalInkRuns(*canvas, 0.5);
    if (!runs)
        return std::nullopt;
    return *std::min_element(runs->begin(), runs->end());
}

// The unhinted advance in pixels (points of the 96-point face); 0 without a glyph.
double advance(FT_Face face, char16_t character)
{
    const FT_UInt glyph = glyphOf(face, character);
    if (glyph == 0 || FT_Load_Glyph(face, glyph, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0)
        return 0;
    return face->glyph->linearHoriAdvance / 65536.0;
}

// The mean of a grid, summed in single precision from the first cell on.
double roundness(const std::optional<Grid>& grid)
{
    if (!grid)
        return 0;
    float sum = 0;
    for (const float value : *grid)
        sum += value;
    return double(sum) / double(kGridCells);
}

struct VerticalMetrics {
    double ascent = 0;
    double descent = 0; // a positive distance below the baseline
};

VerticalMetrics verticalMetrics(FT_Face face, double toPoints)
{
    if (const auto* hhea = static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA)))
        return { hhea->Ascender * toPoints, -hhea->Descender * toPoints };
    return { face->ascender * toPoints, -face->descender * toPoints };
}

float weighted(double metric)
{
    const float value = float(metric);
    if (!std::isfinite(value))
        return 0;
    return value * kMetricWeight;
}

} // namespace

std::optional<QList<float>> compute(const QString& postScriptName)
{
    const std::optional<FaceLocation> location = PostScriptResolver::shared().resolve(postScriptName);
    if (!location)
        return std::nullopt;
    return compute(postScriptName, *location);
}

std::optional<QList<float>> compute(const QString& postScriptName, const FaceLocation& location)
{
    const std::optional<FontFace> opened = FontFace::open(location);
    if (!opened)
        return std::nullopt;
    FT_Face face = opened->handle();
    const QString openedName = opened->postScriptName();
    if (openedName.isEmpty() || openedName.compare(postScriptName, Qt::CaseInsensitive) != 0)
        return std::nullopt;
    if (opened->glyphCount() <= 0)
        return std::nullopt;
    const int unitsPerEm = opened->unitsPerEm();
    if (unitsPerEm <= 0)
        return std::nullopt;
    const double toPoints = double(kPointSize) / double(unitsPerEm);
    const double capHeight = opened->capHeight() * toPoints;
    if (!(capHeight > kMinimumCapHeight))
        return std::nullopt;
    const double xHeight = opened->xHeight() * toPoints;
    if (FT_Set_Char_Size(face, 0, kPointSize * 64, 72, 72) != 0)
        return std::nullopt;

    QList<float> vector;
    vector.reserve(kLength);
    int rendered = 0;
    std::optional<Grid> gridOfO;
    for (qsizetype i = 0; i < kGlyphCount; ++i) {
        const std::optional<Grid> grid = renderNormalized(face, kGlyphs[i]);
        if (grid) {
            vector.append(QList<float>(grid->begin(), grid->end()));
            ++rendered;
        } else {
            vector.append(QList<float>(kGridCells, 0.0f));
        }
        if (kGlyphs[i] == u'o')
            gridOfO = grid;
    }
    if (rendered < kMinimumRendered)
        return std::nullopt;

    const VerticalMetrics vertical = verticalMetrics(face, toPoints);
    const std::optional<int> nStem = shortestMiddleRun(face, u'n');
    const Stems oStems = stemExtremes(face, u'o', capHeight);
    const auto* post = static_cast<const TT_Postscript*>(FT_Get_Sfnt_Table(face, FT_SFNT_POST));
    const double slant = post ? post->italicAngle / 65536.0 : 0;

    const double metrics[kMetricCount] = {
        xHeight / capHeight,
        vertical.ascent / capHeight,
        vertical.descent / capHeight,
        nStem ? double(*nStem) / capHeight * 4 : 0,
        oStems.thin > 0.001 ? std::min(6.0, oStems.thick / oStems.thin) / 6 : 0,
        slant / 30,
        std::min(2.0, advance(face, u'n') / capHeight) * 0.5,
        roundness(gridOfO),
    };
    for (const double metric : metrics)
        vector.append(weighted(metric));
    return l2Normalized(std::move(vector));
}

QList<float> l2Normalized(QList<float> vector)
{
    float sum = 0;
    for (const float value : std::as_const(vector))
        sum += value * value;
    const float norm = std::sqrt(sum);
    if (norm > kMinimumNorm) {
        for (float& value : vector)
            value /= norm;
    }
    return vector;
}

} // namespace Fingerprint
