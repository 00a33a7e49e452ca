// Comparing a reading with candidate fonts: the word drawn in each, scored against the image's grids.
#include "similarity/ImageIdentify.h"

#include "platform/Text.h"
#include "platform/WorkPools.h"

#include <QHash>
#include <QSemaphore>
#include <QSet>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BBOX_H
#include FT_OUTLINE_H
#include <hb-ft.h>
#include <hb.h>

namespace {

constexpr double kProbeSize = 180;
constexpr double kMinSize = 12;
constexpr double kMaxSize = 200;
constexpr int kMargin = 6;
constexpr int kMaxBitmapWidth = 9000;
constexpr int kMaxBitmapHeight = 2000;
constexpr int kFallbackInk = 100;
constexpr float kWholeWordFactor = 0.97f;

struct PlacedGlyph {
    FT_UInt index = 0;
    double x = 0; // pen position, pixels, y up from the baseline
    double y = 0;
};

struct Line {
    std::vector<PlacedGlyph> glyphs;
    // Union of the exact outline boxes, y up; empty when no glyph has an outline.
    double minX = 0;
    double minY = 0;
    double maxX = 0;
    double maxY = 0;
    bool hasInk = false;

    double width() const { return hasInk ? maxX - minX : 0; }
    double height() const { return hasInk ? maxY - minY : 0; }
};

bool setSize(const FontSource::ThreadFace& face, double points)
{
    if (FT_Set_Char_Size(face.face, 0, FT_F26Dot6(std::llround(points * 64)), 72, 72) != 0)
        return false;
    hb_ft_font_changed(face.font);
    return true;
}

bool loadOutline(FT_Face face, FT_UInt index)
{
    return FT_Load_Glyph(face, index, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) == 0
        && face->glyph->format == FT_GLYPH_FORMAT_OUTLINE;
}

// The word shaped on one line at the face's current size, with the bounds of its outlines.
Line typeset(const QString& word, const FontSource::ThreadFace& face)
{
    // One buffer per thread, released when the thread ends (pool threads come and go).
    thread_local const std::unique_ptr<hb_buffer_t, decltype(&hb_buffer_destroy)> held(
        hb_buffer_create(), &hb_buffer_destroy);
    hb_buffer_t* buffer = held.get();
    hb_buffer_clear_contents(buffer);
    hb_buffer_add_utf16(buffer, reinterpret_cast<const uint16_t*>(word.utf16()), int(word.size()), 0, int(word.size()));
    hb_buffer_guess_segment_properties(buffer);
    hb_shape(face.font, buffer, nullptr, 0);
    unsigned count = 0;
    const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &count);
    const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, &count);
    Line line;
    line.glyphs.reserve(count);
    double pen = 0;
    for (unsigned i = 0; i < count; ++i) {
        PlacedGlyph glyph { infos[i].codepoint, pen + positions[i].x_offset / 64.0, positions[i].y_offset / 64.0 };
        pen += positions[i].x_advance / 64.0;
        line.glyphs.push_back(glyph);
        if (!loadOutline(face.face, glyph.index) || face.face->glyph->outline.n_points == 0)
            continue;
        FT_BBox box {};
        FT_Outline_Get_BBox(&face.face->glyph->outline, &box);
        const double minX = glyph.x + box.xMin / 64.0;
        const double maxX = glyph.x + box.xMax / 64.0;
        const double minY = glyph.y + box.yMin / 64.0;
        const double maxY = glyph.y + box.yMax / 64.0;
        if (!line.hasInk) {
            line.minX = minX;
            line.maxX = maxX;
            line.minY = minY;
            line.maxY = maxY;
            line.hasInk = true;
        } else {
            line.minX = std::min(line.minX, minX);
            line.maxX = std::max(line.maxX, maxX);
            line.minY = std::min(line.minY, minY);
            line.maxY = std::max(line.maxY, maxY);
        }
    }
    return line;
}

// Draws the line white on black, unhinted and antialiased, each glyph composited over what is there.
void draw(const Line& line, const FontSource::ThreadFace& face, double originX, double baseline, int width, int height,
    std::vector<uchar>& pixels)
{
    for (const PlacedGlyph& glyph : line.glyphs) {
        if (!loadOutline(face.face, glyph.index))
            continue;
        const double x = originX + glyph.x;
        const double y = baseline - glyph.y; // y down
        const double floorX = std::floor(x);
        const double floorY = std::floor(y);
        FT_GlyphSlot slot = face.face->glyph;
        FT_Outline_Translate(
            &slot->outline, FT_Pos(std::lround((x - floorX) * 64)), -FT_Pos(std::lround((y - floorY) * 64)));
        if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0 || slot->bitmap.pixel_mode != FT_PIXEL_MODE_GRAY)
            continue;
        const FT_Bitmap& bitmap = slot->bitmap;
        const int left = int(floorX) + slot->bitmap_left;
        const int top = int(floorY) - slot->bitmap_top;
        for (int row = 0; row < int(bitmap.rows); ++row) {
            const int targetY = top + row;
            if (targetY < 0 || targetY >= height)
                continue;
            const uchar* in = bitmap.buffer + std::ptrdiff_t(row) * bitmap.pitch;
            uchar* out = pixels.data() + std::size_t(targetY) * width;
            for (int column = 0; column < int(bitmap.width); ++column) {
                const int targetX = left + column;
                const uint coverage = in[column];
                if (coverage == 0 || targetX < 0 || targetX >= width)
                    continue;
                // White over the pixel: coverage + pixel × (1 − coverage).
                const uint t = uint(out[targetX]) * (255 - coverage) + 128;
                out[targetX] = uchar(coverage + ((t + (t >> 8)) >> 8));
            }
        }
    }
}

// Whether the face maps every code point of the word to a glyph.
bool covers(FT_Face face, const QString& word)
{
    for (const char32_t codePoint : word.toUcs4()) {
        if (FT_Get_Char_Index(face, codePoint) == 0)
            return false;
    }
    return true;
}

// The extent of a grid's columns that hold ink: the index one past the last non-zero column.
int usedColumns(const std::vector<float>& grid, int columns)
{
    int used = 0;
    for (int r = 0; r < ImageIdentify::kRows; ++r) {
        const float* row = grid.data() + std::size_t(r) * columns;
        for (int c = columns - 1; c >= used; --c) {
            if (row[c] != 0) {
                used = c + 1;
                break;
            }
        }
    }
    return used;
}

typedef float Lanes __attribute__((vector_size(16)));

// Soft overlap Σ min / Σ max of x and y shifted by (dy, dx), best over the 25 shifts of up to 2 cells.
// Cells where both grids are empty add nothing to either sum, so the sums stop at the columns in use.
float bestShift(const std::vector<float>& x, const std::vector<float>& y, int columns)
{
    const int rows = ImageIdentify::kRows;
    const int usedX = usedColumns(x, columns);
    const int usedY = usedColumns(y, columns);
    std::vector<float> rowSumX(rows, 0.0f);
    for (int r = 0; r < rows; ++r) {
        const float* row = x.data() + std::size_t(r) * columns;
        for (int c = 0; c < usedX; ++c)
            rowSumX[std::size_t(r)] += row[c];
    }
    float best = 0;
    for (int dy = -2; dy <= 2; ++dy) {
        for (int dx = -2; dx <= 2; ++dx) {
            const int end = std::min(columns, std::max(usedX, usedY - dx));
            float minimum = 0;
            float maximum = 0;
            for (int r = 0; r < rows; ++r) {
                const int ry = r + dy;
                if (ry < 0 || ry >= rows) {
                    maximum += rowSumX[std::size_t(r)];
                    continue;
                }
                const float* rowX = x.data() + std::size_t(r) * columns;
                const float* rowY = y.data() + std::size_t(ry) * columns;
                // Columns whose shifted partner lies outside the grid meet 0.
                const int first = std::max(0, -dx);
                const int last = std::min(end, columns - dx); // exclusive
                for (int c = 0; c < first && c < end; ++c)
                    maximum += rowX[c];
                for (int c = std::max(0, last); c < end; ++c)
                    maximum += rowX[c];
                // Four cells at a time in vector registers (the baseline SSE width).
                Lanes lanesMin = {};
                Lanes lanesMax = {};
                int c = first;
                for (; c + 4 <= last; c += 4) {
                    Lanes a;
                    Lanes b;
                    std::memcpy(&a, rowX + c, sizeof a);
                    std::memcpy(&b, rowY + c + dx, sizeof b);
                    lanesMin += a < b ? a : b;
                    lanesMax += a < b ? b : a;
                }
                float rowMin = lanesMin[0] + lanesMin[1] + lanesMin[2] + lanesMin[3];
                float rowMax = lanesMax[0] + lanesMax[1] + lanesMax[2] + lanesMax[3];
                for (; c < last; ++c) {
                    const float a = rowX[c];
                    const float b = rowY[c + dx];
                    rowMin += std::min(a, b);
                    rowMax += std::max(a, b);
                }
                minimum += rowMin;
                maximum += rowMax;
            }
            if (maximum > 0)
                best = std::max(best, minimum / maximum);
        }
    }
    return best;
}

} // namespace

std::optional<ImageIdentify::Shape> ImageIdentify::reference(
    const QString& word, const FontSource& source, int targetInk)
{
    const std::optional<FontSource::ThreadFace> face = source.open();
    if (!face || !FT_IS_SCALABLE(face->face) || !covers(face->face, word) || !setSize(*face, kProbeSize))
        return std::nullopt;
    const Line probe = typeset(word, *face);
    if (probe.height() <= 1)
        return std::nullopt;
    const double size = std::max(kMinSize, std::min(kMaxSize, targetInk * kProbeSize / probe.height()));
    if (!setSize(*face, size))
        return std::nullopt;
    const Line line = typeset(word, *face);
    if (line.width() <= 1 || line.height() <= 1)
        return std::nullopt;
    const int width = int(line.width() + 2 * kMargin);
    const int height = int(line.height() + 2 * kMargin);
    if (width <= 0 || height <= 0 || width >= kMaxBitmapWidth || height >= kMaxBitmapHeight)
        return std::nullopt;
    std::vector<uchar> pixels(std::size_t(width) * height, 0);
    // The ink's top left lands kMargin pixels in from the bitmap's top left.
    draw(line, *face, kMargin - line.minX, kMargin + line.maxY, width, height, pixels);
    std::vector<float> map(pixels.size());
    for (std::size_t i = 0; i < pixels.size(); ++i)
        map[i] = float(pixels[i]) / 255.0f;
    return analyze(map.data(), width, height);
}

float ImageIdentify::score(const Shape& reading, const Shape& reference)
{
    const std::size_t letters = reading.letters.size();
    if (letters >= std::size_t(kMinLetters) && reference.letters.size() == letters) {
        float sum = 0;
        for (std::size_t i = 0; i < letters; ++i)
            sum += bestShift(reading.letters[i], reference.letters[i], kLetterColumns);
        return sum / float(letters);
    }
    return bestShift(reading.word, reference.word, kWordColumns) * kWholeWordFactor;
}

QList<ImageIdentify::Match> ImageIdentify::match(const Reading& reading,
    const QList<std::shared_ptr<const FontSource>>& candidates, int limit, const ProgressHandler& onProgress,
    QThreadPool* pool)
{
    const qsizetype count = candidates.size();
    // One slot per candidate, written only by the worker that scores it.
    std::vector<float> bestScores(std::size_t(count), -1.0f);
    std::mutex counterLock;
    qsizetype done = 0;
    std::atomic<qsizetype> next { 0 };

    const auto scoreOne = [&](qsizetype i) {
        const FontSource& source = *candidates.at(i);
        float best = -1;
        if (std::optional<Shape> shape = reference(reading.word, source, reading.shape.inkHeight))
            best = std::max(best, score(reading.shape, *shape));
        if (std::optional<Shape> shape = reference(reading.word, source, kFallbackInk))
            best = std::max(best, score(reading.shape, *shape));
        bestScores[std::size_t(i)] = best;
        qsizetype now = 0;
        {
            std::lock_guard lock(counterLock);
            now = ++done;
        }
        if (now % kProgressInterval == 0 && onProgress)
            onProgress(double(now) / double(count));
    };

    QThreadPool& workers = pool ? *pool : WorkPools::identification();
    const int threads = int(std::min<qsizetype>(std::max(1, workers.maxThreadCount()), count));
    QSemaphore finished;
    for (int t = 0; t < threads; ++t) {
        workers.start([&] {
            for (qsizetype i = next.fetch_add(1); i < count; i = next.fetch_add(1))
                scoreOne(i);
            finished.release();
        });
    }
    finished.acquire(threads);
    if (onProgress)
        onProgress(1.0);

    // Best face per family, the earlier candidate kept on equal scores. A family that both the library
    // and Google have is listed once, as the library's, whichever scored better: opening it shows the
    // faces the user has rather than offering to install them again, and the score shown is theirs.
    QList<Match> kept;
    QHash<QString, qsizetype> byFamily;
    QSet<QString> libraryFamilies;
    for (qsizetype i = 0; i < count; ++i) {
        const float best = bestScores[std::size_t(i)];
        if (best < 0)
            continue;
        const std::shared_ptr<const FontSource>& source = candidates.at(i);
        const QString family = Text::nfc(source->family());
        if (source->isInstalled())
            libraryFamilies.insert(family);
        const QString key = (source->isInstalled() ? QStringLiteral("local:") : QStringLiteral("google:")) + family;
        const auto found = byFamily.constFind(key);
        if (found == byFamily.cend()) {
            byFamily.insert(key, kept.size());
            kept.append(Match { source, best });
        } else if (best > kept[*found].score) {
            kept[*found] = Match { source, best };
        }
    }
    kept.removeIf([&libraryFamilies](const Match& match) {
        return !match.source->isInstalled() && libraryFamilies.contains(Text::nfc(match.source->family()));
    });
    std::stable_sort(kept.begin(), kept.end(), [](const Match& a, const Match& b) { return a.score > b.score; });
    if (limit >= 0 && kept.size() > limit)
        kept.resize(limit);
    return kept;
}
