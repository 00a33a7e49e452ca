#include "render/FaceRenderer.h"

#include "platform/FontFileStream.h"
#include "platform/MemoryRelease.h"
#include "platform/NamedInstance.h"
#include "platform/RegularFile.h"
#include "render/CharacterFallback.h"
#include "render/TextLayout.h"

#include <QHash>
#include <QTextBoundaryFinder>
#include <QTransform>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <list>
#include <mutex>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BITMAP_H
#include FT_MODULE_H
#include FT_COLOR_H
#include FT_MULTIPLE_MASTERS_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H
#include FT_TRUETYPE_TAGS_H
#include <hb-ft.h>
#include <hb.h>

namespace {

// Open faces from before this generation are closed instead of lent again (files replaced on disk).
std::atomic<quint64> g_faceGeneration { 1 };

// Idle faces stay open for the next render on any thread, within both of these: each face holds
// FreeType's own structures (some 2 MB for a CJK collection member, whose subroutines and charset it
// reads whole) and HarfBuzz's copies of its tables. Faces in use do not count: they are the renders'
// own, at most a few per render thread.
constexpr int kIdleFaces = 16;
constexpr qint64 kIdleFaceBytes = 6ll * 1024 * 1024;
// A sample's glyphs and metrics lie all over its file: read in blocks this large, one line of text costs
// a few reads rather than one per glyph.
constexpr unsigned long kStreamBlock = 64 * 1024;
// A sample never grows past this many device pixels on a side: a pathological text is clipped, not
// allowed to allocate gigabytes.
constexpr int kMaxImageSide = 16384;
// No bitmap glyph is larger than this many pixels a side (16 MB decoded), whatever its strike says.
constexpr int kMaxBitmapGlyphSide = 2048;

// FreeType's allocations for one library, counted, so that an idle face's cost is known. Each block
// carries its size in front of it (FreeType does not give it back when freeing).
struct CountedMemory {
    FT_MemoryRec_ record {};
    qint64 bytes = 0;

    static constexpr std::size_t kHeader = alignof(std::max_align_t);

    CountedMemory()
    {
        record.user = this;
        record.alloc = allocate;
        record.free = release;
        record.realloc = reallocate;
    }

    static CountedMemory& of(FT_Memory memory) { return *static_cast<CountedMemory*>(memory->user); }

    static void* allocate(FT_Memory memory, long size)
    {
        auto* block = static_cast<unsigned char*>(std::malloc(kHeader + std::size_t(size)));
        if (!block)
            return nullptr;
        std::memcpy(block, &size, sizeof size);
        of(memory).bytes += size;
        return block + kHeader;
    }

    static void release(FT_Memory memory, void* pointer)
    {
        if (!pointer)
            return;
        auto* block = static_cast<unsigned char*>(pointer) - kHeader;
        long size = 0;
        std::memcpy(&size, block, sizeof size);
        of(memory).bytes -= size;
        std::free(block);
    }

    static void* reallocate(FT_Memory memory, long, long size, void* pointer)
    {
        if (!pointer)
            return allocate(memory, size);
        auto* block = static_cast<unsigned char*>(pointer) - kHeader;
        long previous = 0;
        std::memcpy(&previous, block, sizeof previous);
        auto* grown = static_cast<unsigned char*>(std::realloc(block, kHeader + std::size_t(size)));
        if (!grown)
            return nullptr;
        std::memcpy(grown, &size, sizeof size);
        of(memory).bytes += size - previous;
        return grown + kHeader;
    }
};

// One face with a FreeType library of its own (a few KB), so that it can be lent to any thread: FreeType
// only asks that a library's faces be created and destroyed one at a time, and that one face be used by
// one thread at a time, which the pool's lending ensures.
struct OpenFace {
    FaceLocation location;
    FileStamp stamp; // the version of the file it was opened from
    QByteArray data; // the font's bytes, when it is held in memory; outlives the face
    FT_Stream stream = nullptr; // the file read, when the face is a file's; outlives the face
    MemoryFont memory; // the font drawn, when it is held in memory
    CountedMemory freetypeMemory;
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    hb_font_t* font = nullptr;
    quint64 generation = 0;
    bool scalable = true;
    bool hasColorLayers = false;
    const FT_Color* palette = nullptr;
    int paletteSize = 0;
    bool hasEllipsis = false;
    // What was last applied to the face, so a render with the same settings touches nothing.
    bool variationsValid = false;
    FaceRenderer::AxisValues appliedVariations;
    FT_F26Dot6 appliedPpem = -1;
    int appliedStrike = -1;
    double strikeFactor = 1;
    qint64 idleCost = 0; // cost() when it was given back, while it waits idle in the pool

    OpenFace() = default;
    OpenFace(const OpenFace&) = delete;
    OpenFace& operator=(const OpenFace&) = delete;
    ~OpenFace()
    {
        if (font)
            hb_font_destroy(font);
        if (face)
            FT_Done_Face(face);
        FontFileStream::destroy(stream);
        if (library)
            FT_Done_Library(library);
    }

    // What keeping it open costs: the font's bytes when held in memory, and FreeType's structures.
    qint64 cost() const { return data.size() + freetypeMemory.bytes; }
};

std::unique_ptr<OpenFace> openFace(const FaceLocation& location, const MemoryFont& memory)
{
    auto opened = std::make_unique<OpenFace>();
    opened->location = location;
    opened->memory = memory;
    opened->generation = g_faceGeneration.load(std::memory_order_relaxed);
    if (FT_New_Library(&opened->freetypeMemory.record, &opened->library) != 0) {
        opened->library = nullptr;
        return nullptr;
    }
    FT_Add_Default_Modules(opened->library);
    FT_Set_Default_Properties(opened->library);
    FT_Error error = 0;
    if (!memory.isNull()) {
        // Shares the font's bytes; its other holders never change them.
        opened->data = memory.bytes();
        error = FT_New_Memory_Face(opened->library, reinterpret_cast<const FT_Byte*>(opened->data.constData()),
            static_cast<FT_Long>(opened->data.size()), 0, &opened->face);
    } else {
        // A font of a watched folder may have been swapped for a FIFO since it was listed: never waited on.
        // Read as FreeType asks, never whole nor mapped (see FontFileStream): a sample draws a few glyphs
        // of a file that can weigh megabytes, on as many threads as there are cores.
        RegularFile file = RegularFile::open(location.filePath);
        if (!file.isOpen())
            return nullptr;
        opened->stamp = file.stamp();
        opened->stream = FontFileStream::open(std::move(file), kStreamBlock);
        if (!opened->stream)
            return nullptr;
        FT_Open_Args args {};
        args.flags = FT_OPEN_STREAM;
        args.stream = opened->stream;
        error = FT_Open_Face(opened->library, &args, location.faceIndex, &opened->face);
    }
    if (error != 0) {
        opened->face = nullptr;
        return nullptr;
    }
    FT_Face face = opened->face;
    opened->scalable = FT_IS_SCALABLE(face);
    if (!opened->scalable && face->num_fixed_sizes <= 0)
        return nullptr;
    FT_ULong colrLength = 0;
    opened->hasColorLayers = FT_Load_Sfnt_Table(face, TTAG_COLR, 0, nullptr, &colrLength) == 0 && colrLength > 0;
    FT_Palette_Data paletteData {};
    if (opened->hasColorLayers && FT_Palette_Data_Get(face, &paletteData) == 0 && paletteData.num_palettes > 0) {
        FT_Color* palette = nullptr;
        if (FT_Palette_Select(face, 0, &palette) == 0) {
            opened->palette = palette;
            opened->paletteSize = paletteData.num_palette_entries;
        }
    }
    opened->hasEllipsis = FT_Get_Char_Index(face, 0x2026) != 0;
    opened->font = hb_ft_font_create_referenced(face);
    if (!opened->font)
        return nullptr;
    return opened;
}

// The faces open in the process. A render borrows each face it draws with for as long as it draws, so
// a face is used by one thread at a time; given back, it waits idle for the next render that asks for
// it, on whatever thread. Two renders asking for one face at once each get a copy of their own. Idle
// faces are kept within kIdleFaces and kIdleFaceBytes, those given back longest ago closed first, and
// all closed when the program releases its free memory after a pause (MemoryRelease), so that a paused
// program keeps no face open. Faces over fonts held in memory are never kept idle.
class FacePool {
public:
    static FacePool& shared()
    {
        // Never destroyed: a render thread may still give a face back while the process exits.
        static FacePool* const pool = [] {
            auto* created = new FacePool;
            MemoryRelease::addReleaseStep([created] { created->closeIdle(); });
            return created;
        }();
        return *pool;
    }

    // A face from its file, or from the memory font when one is given (the location is then empty); it
    // returns to the pool when the last copy of the pointer goes.
    std::shared_ptr<OpenFace> borrow(const FaceLocation& location, const MemoryFont& memory = {})
    {
        // Once per lend, outside the lock: an idle face of a file rewritten since it was opened holds what
        // FreeType read of the old file, and would read the rest from the old file or the rewritten one.
        const std::optional<FileStamp> now
            = memory.isNull() ? FileStamp::of(location.filePath) : std::optional<FileStamp>();
        std::unique_ptr<OpenFace> face = takeIdle(location, memory, now);
        if (!face)
            face = openFace(location, memory);
        if (!face)
            return nullptr;
        return std::shared_ptr<OpenFace>(face.release(), [this](OpenFace* returned) { giveBack(returned); });
    }

    void closeIdle()
    {
        std::list<std::unique_ptr<OpenFace>> closing;
        {
            std::lock_guard lock(m_mutex);
            closing.swap(m_idle);
            m_idleBytes = 0;
        }
    }

private:
    FacePool() = default;

    std::unique_ptr<OpenFace> takeIdle(
        const FaceLocation& location, const MemoryFont& memory, const std::optional<FileStamp>& now)
    {
        std::list<std::unique_ptr<OpenFace>> closing;
        std::lock_guard lock(m_mutex);
        const quint64 generation = g_faceGeneration.load(std::memory_order_relaxed);
        for (auto it = m_idle.begin(); it != m_idle.end();) {
            if ((*it)->generation != generation) {
                m_idleBytes -= (*it)->idleCost;
                closing.splice(closing.end(), m_idle, it++);
                continue;
            }
            if ((*it)->location == location && (*it)->memory == memory) {
                if (memory.isNull() && (!now || *now != (*it)->stamp)) {
                    m_idleBytes -= (*it)->idleCost;
                    closing.splice(closing.end(), m_idle, it++);
                    continue;
                }
                m_idleBytes -= (*it)->idleCost;
                std::unique_ptr<OpenFace> face = std::move(*it);
                m_idle.erase(it);
                return face;
            }
            ++it;
        }
        return nullptr;
    }

    void giveBack(OpenFace* returned)
    {
        std::unique_ptr<OpenFace> face(returned);
        if (face->generation != g_faceGeneration.load(std::memory_order_relaxed))
            return;
        // A face over a font held in memory (a Google Fonts preview) closes once drawn: kept idle, it would
        // keep that font alive after its store let it go.
        if (!face->memory.isNull())
            return;
        // Its cost is read here, while no render uses it.
        face->idleCost = face->cost();
        std::list<std::unique_ptr<OpenFace>> closing;
        std::lock_guard lock(m_mutex);
        m_idleBytes += face->idleCost;
        m_idle.push_front(std::move(face));
        while (!m_idle.empty() && (int(m_idle.size()) > kIdleFaces || m_idleBytes > kIdleFaceBytes)) {
            m_idleBytes -= m_idle.back()->idleCost;
            closing.splice(closing.end(), m_idle, std::prev(m_idle.end()));
        }
        // Faces close after the lock is let go (the list above is destroyed last).
    }

    std::mutex m_mutex;
    std::list<std::unique_ptr<OpenFace>> m_idle; // front = given back last
    qint64 m_idleBytes = 0;
};

hb_tag_t tagOf(const QByteArray& tag)
{
    return hb_tag_from_string(tag.constData(), static_cast<int>(tag.size()));
}

bool validTag(const QByteArray& tag)
{
    return !tag.isEmpty() && tag.size() <= 4;
}

// Applies the named instance, then the requested coordinates over it. Returns whether anything changed.
bool applyVariations(OpenFace& open, int namedInstance, const FaceRenderer::AxisValues& values)
{
    if (!FT_HAS_MULTIPLE_MASTERS(open.face))
        return false;
    if (open.variationsValid && open.appliedVariations == values)
        return false;
    NamedInstance::select(open.face, static_cast<unsigned>(namedInstance));
    if (!values.isEmpty()) {
        FT_MM_Var* mm = nullptr;
        if (FT_Get_MM_Var(open.face, &mm) == 0 && mm) {
            std::vector<FT_Fixed> coords(mm->num_axis);
            if (FT_Get_Var_Design_Coordinates(open.face, mm->num_axis, coords.data()) == 0) {
                for (FT_UInt axis = 0; axis < mm->num_axis; ++axis) {
                    for (auto it = values.cbegin(); it != values.cend(); ++it) {
                        if (!validTag(it.key()) || tagOf(it.key()) != mm->axis[axis].tag || !std::isfinite(it.value()))
                            continue;
                        const double minimum = mm->axis[axis].minimum / 65536.0;
                        const double maximum = mm->axis[axis].maximum / 65536.0;
                        coords[axis] = std::lround(std::clamp(it.value(), minimum, maximum) * 65536.0);
                    }
                }
                FT_Set_Var_Design_Coordinates(open.face, mm->num_axis, coords.data());
            }
            FT_Done_MM_Var(open.library, mm);
        }
    }
    open.appliedVariations = values;
    open.variationsValid = true;
    return true;
}

// Sizes the face for this many device pixels per em. Bitmap-only faces (colour emoji strikes) take the
// nearest strike at or above the size, and the layout scales everything by strikeFactor.
bool applySize(OpenFace& open, double devicePixels, bool force)
{
    if (open.scalable) {
        const FT_F26Dot6 ppem = std::max<FT_F26Dot6>(1, std::llround(devicePixels * 64));
        if (!force && ppem == open.appliedPpem)
            return true;
        if (FT_Set_Char_Size(open.face, 0, ppem, 72, 72) != 0)
            return false;
        open.appliedPpem = ppem;
        open.strikeFactor = 1;
    } else {
        int best = -1;
        for (int i = 0; i < open.face->num_fixed_sizes; ++i) {
            const double strike = open.face->available_sizes[i].y_ppem / 64.0;
            const double bestStrike = best < 0 ? 0 : open.face->available_sizes[best].y_ppem / 64.0;
            const bool bigEnough = strike >= devicePixels;
            const bool bestBigEnough = best >= 0 && bestStrike >= devicePixels;
            if (best < 0 || (bigEnough && (!bestBigEnough || strike < bestStrike))
                || (!bigEnough && !bestBigEnough && strike > bestStrike))
                best = i;
        }
        if (best < 0)
            return false;
        if (force || best != open.appliedStrike) {
            if (FT_Select_Size(open.face, best) != 0)
                return false;
            open.appliedStrike = best;
        }
        const double strike = open.face->available_sizes[best].y_ppem / 64.0;
        open.strikeFactor = strike > 0 ? devicePixels / strike : 1;
    }
    return true;
}

bool prepareFace(OpenFace& open, const FaceRenderer::Request& request, double devicePixels)
{
    const bool varied = applyVariations(open, open.location.namedInstance(), request.variations);
    if (!applySize(open, devicePixels, varied))
        return false;
    hb_ft_font_changed(open.font);
    return true;
}

// Whether the face draws every character itself; what draws nothing when missing does not count.
bool mapsCharacters(FT_Face face, QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t character = text[i].unicode();
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            character = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
        if (!CharacterFallback::isDefaultIgnorable(character) && FT_Get_Char_Index(face, character) == 0)
            return false;
    }
    return true;
}

bool mapsText(FT_Face face, QStringView text)
{
    if (mapsCharacters(face, text))
        return true;
    // HarfBuzz decomposes a character the face has no precomposed glyph for.
    const QString decomposed = text.toString().normalized(QString::NormalizationForm_D);
    return decomposed != text && mapsCharacters(face, decomposed);
}

hb_buffer_t* sharedBuffer()
{
    // Destroyed with its thread: sample threads come and go with the pool's expiry.
    thread_local const std::unique_ptr<hb_buffer_t, decltype(&hb_buffer_destroy)> buffer(
        hb_buffer_create(), hb_buffer_destroy);
    hb_buffer_clear_contents(buffer.get());
    return buffer.get();
}

// Shapes in the requested face (faces[0]). As the platform's text drawing does, the characters it does
// not map are drawn in a fallback face (CharacterFallback) at the same size, each such stretch shaped as
// a run of its own; what the face maps stays in the face. Line metrics are the requested face's.
class HarfBuzzShaper final : public TextLayout::Shaper {
public:
    // faces holds the requested face, prepared; fallback faces are appended as the text needs them.
    HarfBuzzShaper(
        std::vector<std::shared_ptr<OpenFace>>& faces, const FaceRenderer::FeatureValues& features, double devicePixels)
        : m_faces(faces)
        , m_devicePixels(devicePixels)
    {
        for (auto it = features.cbegin(); it != features.cend(); ++it) {
            if (!validTag(it.key()))
                continue;
            m_features.push_back({ tagOf(it.key()), it.value(), HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END });
        }
        const OpenFace& open = *faces.front();
        FT_Face face = open.face;
        if (open.scalable) {
            const double scale = devicePixels / std::max<int>(1, face->units_per_EM);
            m_ascent = face->ascender * scale;
            m_descent = -face->descender * scale;
            m_lineHeight = face->height * scale;
            if (m_ascent <= 0 && m_descent <= 0) {
                m_ascent = face->bbox.yMax * scale;
                m_descent = -face->bbox.yMin * scale;
            }
        } else {
            m_ascent = face->size->metrics.ascender / 64.0 * open.strikeFactor;
            m_descent = -face->size->metrics.descender / 64.0 * open.strikeFactor;
            m_lineHeight = face->size->metrics.height / 64.0 * open.strikeFactor;
        }
        if (m_lineHeight < m_ascent + m_descent)
            m_lineHeight = m_ascent + m_descent;
    }

    TextLayout::Line shape(const QString& text, const std::vector<TextLayout::Run>& directions) override
    {
        TextLayout::Line line;
        line.text = text;
        const std::vector<hb_script_t> scripts = scriptsOf(text);
        double pen = 0;
        for (const TextLayout::Run& direction : directions) {
            for (const Run& run : runsOf(text, direction, scripts))
                pen = shapeRun(text, run, pen, line);
        }
        line.advance = pen;
        return line;
    }

    QString ellipsis() const override
    {
        return m_faces.front()->hasEllipsis ? QStringLiteral("\u2026") : QStringLiteral("...");
    }
    double ascent() const override { return m_ascent; }
    double descent() const override { return m_descent; }
    double lineHeight() const override { return m_lineHeight; }

private:
    struct Run {
        int start = 0;
        int length = 0;
        int face = 0; // index into m_faces
        bool rightToLeft = false;
        hb_script_t script = HB_SCRIPT_INVALID; // guessed by HarfBuzz when invalid
    };

    // One run of one direction cut wherever its face or its script changes, from left to right. Each piece
    // is shaped alone: a piece of one direction and one script is what HarfBuzz shapes right (a face's space
    // before an Arabic word it draws itself, shaped with the word, went to the word's far end).
    std::vector<Run> runsOf(
        const QString& text, const TextLayout::Run& direction, const std::vector<hb_script_t>& scripts)
    {
        const int length = static_cast<int>(text.size());
        const int first = std::clamp(direction.start, 0, length);
        const int last = std::clamp(direction.start + direction.length, first, length);
        const QStringView stretch = QStringView(text).mid(first, last - first);
        const bool oneFace = mapsText(m_faces.front()->face, stretch);
        const auto begin = scripts.cbegin() + first;
        const auto end = scripts.cbegin() + last;
        const bool oneScript = std::adjacent_find(begin, end, std::not_equal_to<>()) == end;
        if (first == last || (oneFace && oneScript))
            return { { first, last - first, 0, direction.rightToLeft, first < last ? *begin : HB_SCRIPT_INVALID } };
        // Whole grapheme clusters change face, so that a mark stays on its base and an emoji sequence whole.
        std::vector<Run> runs;
        QTextBoundaryFinder clusters(QTextBoundaryFinder::Grapheme, stretch.toString());
        int start = first;
        int lastFallback = 0;
        while (start < last) {
            int next = first + static_cast<int>(clusters.toNextBoundary());
            if (next <= start || next > last)
                next = last;
            const int face = oneFace ? 0 : faceFor(QStringView(text).mid(start, next - start), lastFallback);
            if (face != 0)
                lastFallback = face;
            const hb_script_t script = scripts[static_cast<std::size_t>(start)];
            if (!runs.empty() && runs.back().face == face && runs.back().script == script)
                runs.back().length += next - start;
            else
                runs.push_back({ start, next - start, face, direction.rightToLeft, script });
            start = next;
        }
        if (direction.rightToLeft)
            std::reverse(runs.begin(), runs.end());
        return runs;
    }

    // The script of each UTF-16 unit; spaces, punctuation and marks take the script of the text around
    // them (before them, else after), so that they never cut a word's run.
    static std::vector<hb_script_t> scriptsOf(const QString& text)
    {
        const int length = static_cast<int>(text.size());
        std::vector<hb_script_t> scripts(static_cast<std::size_t>(length), HB_SCRIPT_INVALID);
        hb_unicode_funcs_t* unicode = hb_unicode_funcs_get_default();
        hb_script_t current = HB_SCRIPT_INVALID;
        int unresolved = 0; // the units before the first character of a script of its own
        for (int i = 0; i < length;) {
            char32_t character = text[i].unicode();
            int units = 1;
            if (text[i].isHighSurrogate() && i + 1 < length && text[i + 1].isLowSurrogate()) {
                character = QChar::surrogateToUcs4(text[i], text[i + 1]);
                units = 2;
            }
            const hb_script_t script = hb_unicode_script(unicode, character);
            if (script != HB_SCRIPT_COMMON && script != HB_SCRIPT_INHERITED && script != HB_SCRIPT_UNKNOWN) {
                if (current == HB_SCRIPT_INVALID)
                    std::fill(scripts.begin(), scripts.begin() + unresolved, script);
                current = script;
            }
            std::fill(scripts.begin() + i, scripts.begin() + i + units, current);
            i += units;
            if (current == HB_SCRIPT_INVALID)
                unresolved = i;
        }
        return scripts;
    }

    // The face of one cluster: the requested face when it maps it, else the fallback just used when that
    // one does (a word stays in one face), else the cluster's own fallback.
    int faceFor(QStringView cluster, int lastFallback)
    {
        if (mapsText(m_faces.front()->face, cluster))
            return 0;
        if (lastFallback > 0 && mapsText(m_faces[lastFallback]->face, cluster))
            return lastFallback;
        const FaceLocation location = CharacterFallback::faceFor(cluster.toString());
        if (!location.isValid() || location == m_faces.front()->location)
            return 0;
        for (std::size_t i = 1; i < m_faces.size(); ++i) {
            if (m_faces[i]->location == location)
                return static_cast<int>(i);
        }
        std::shared_ptr<OpenFace> open = FacePool::shared().borrow(location);
        if (!open || !prepareFace(*open, FaceRenderer::Request {}, m_devicePixels))
            return 0;
        m_faces.push_back(std::move(open));
        return static_cast<int>(m_faces.size() - 1);
    }

    double shapeRun(const QString& text, const Run& run, double pen, TextLayout::Line& line)
    {
        OpenFace& open = *m_faces[run.face];
        hb_buffer_t* buffer = sharedBuffer();
        // The whole line is the context, so that joining and contextual forms see across the run's edges.
        hb_buffer_add_utf16(buffer, reinterpret_cast<const uint16_t*>(text.utf16()), static_cast<int>(text.size()),
            static_cast<unsigned>(run.start), run.length);
        hb_buffer_set_direction(buffer, run.rightToLeft ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
        if (run.script != HB_SCRIPT_INVALID)
            hb_buffer_set_script(buffer, run.script);
        hb_buffer_guess_segment_properties(buffer);
        hb_shape(open.font, buffer, m_features.data(), static_cast<unsigned>(m_features.size()));
        unsigned count = 0;
        const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &count);
        const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, &count);
        line.glyphs.reserve(line.glyphs.size() + count);
        const double factor = open.strikeFactor;
        for (unsigned i = 0; i < count; ++i) {
            TextLayout::Glyph glyph;
            glyph.index = infos[i].codepoint;
            glyph.face = run.face;
            glyph.cluster = static_cast<int>(infos[i].cluster);
            glyph.x = pen + positions[i].x_offset / 64.0 * factor;
            glyph.y = positions[i].y_offset / 64.0 * factor;
            glyph.advance = positions[i].x_advance / 64.0 * factor;
            pen += glyph.advance;
            line.glyphs.push_back(glyph);
        }
        return pen;
    }

    std::vector<std::shared_ptr<OpenFace>>& m_faces;
    double m_devicePixels = 0;
    std::vector<hb_feature_t> m_features;
    double m_ascent = 0;
    double m_descent = 0;
    double m_lineHeight = 0;
};

// One rasterised piece of a glyph: a coverage mask drawn in a colour, or ready premultiplied pixels.
struct Piece {
    QImage image;
    QPoint topLeft;
    QRgb color = 0; // premultiplied; used with Alpha8 masks

    QRect rect() const { return { topLeft, image.size() }; }
};

inline uint mul255(uint value, uint alpha)
{
    const uint t = value * alpha + 128;
    return (t + (t >> 8)) >> 8;
}

inline QRgb blendOver(QRgb src, QRgb dst)
{
    const uint inverse = 255 - qAlpha(src);
    return qRgba(qRed(src) + mul255(qRed(dst), inverse), qGreen(src) + mul255(qGreen(dst), inverse),
        qBlue(src) + mul255(qBlue(dst), inverse), qAlpha(src) + mul255(qAlpha(dst), inverse));
}

void compose(QImage& target, const Piece& piece, QPoint offset)
{
    const QRect area = piece.rect().translated(offset).intersected(target.rect());
    if (area.isEmpty())
        return;
    const QPoint sourceStart = area.topLeft() - piece.topLeft - offset;
    const bool mask = piece.image.format() == QImage::Format_Alpha8;
    uchar* targetBits = target.bits();
    const qsizetype targetStride = target.bytesPerLine();
    const uchar* sourceBits = piece.image.constBits();
    const qsizetype sourceStride = piece.image.bytesPerLine();
    const bool opaqueColor = qAlpha(piece.color) == 255;
    for (int y = 0; y < area.height(); ++y) {
        auto* out = reinterpret_cast<QRgb*>(targetBits + (area.top() + y) * targetStride) + area.left();
        const uchar* in = sourceBits + (sourceStart.y() + y) * sourceStride;
        if (mask) {
            in += sourceStart.x();
            for (int x = 0; x < area.width(); ++x) {
                const uint coverage = in[x];
                if (coverage == 0)
                    continue;
                if (coverage == 255 && opaqueColor) {
                    out[x] = piece.color;
                    continue;
                }
                const QRgb src = qRgba(mul255(qRed(piece.color), coverage), mul255(qGreen(piece.color), coverage),
                    mul255(qBlue(piece.color), coverage), mul255(qAlpha(piece.color), coverage));
                out[x] = blendOver(src, out[x]);
            }
        } else {
            const QRgb* pixels = reinterpret_cast<const QRgb*>(in) + sourceStart.x();
            for (int x = 0; x < area.width(); ++x) {
                const QRgb src = pixels[x];
                const uint alpha = qAlpha(src);
                if (alpha == 0)
                    continue;
                out[x] = alpha == 255 ? src : blendOver(src, out[x]);
            }
        }
    }
}

// The pieces' coverage side by side in one mask; false as soon as two pieces cover one pixel, where
// drawing them one over the other in colour gives values a single coverage cannot stand for.
bool stampMasks(QImage& mask, const std::vector<Piece>& pieces, QPoint offset)
{
    uchar* bits = mask.bits();
    const qsizetype stride = mask.bytesPerLine();
    for (const Piece& piece : pieces) {
        const QRect area = piece.rect().translated(offset).intersected(mask.rect());
        if (area.isEmpty())
            continue;
        const QPoint sourceStart = area.topLeft() - piece.topLeft - offset;
        for (int y = 0; y < area.height(); ++y) {
            uchar* out = bits + (area.top() + y) * stride + area.left();
            const uchar* in = piece.image.constScanLine(sourceStart.y() + y) + sourceStart.x();
            for (int x = 0; x < area.width(); ++x) {
                if (in[x] == 0)
                    continue;
                if (out[x] != 0)
                    return false;
                out[x] = in[x];
            }
        }
    }
    return true;
}

// A mask in a colour: exactly the pixels compose() gives for pieces that do not overlap.
QImage tinted(const QImage& mask, QRgb color)
{
    QImage image(mask.size(), QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return image;
    const bool opaque = qAlpha(color) == 255;
    for (int y = 0; y < mask.height(); ++y) {
        const uchar* in = mask.constScanLine(y);
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < mask.width(); ++x) {
            const uint coverage = in[x];
            if (coverage == 0)
                out[x] = 0;
            else if (coverage == 255 && opaque)
                out[x] = color;
            else
                out[x] = qRgba(mul255(qRed(color), coverage), mul255(qGreen(color), coverage),
                    mul255(qBlue(color), coverage), mul255(qAlpha(color), coverage));
        }
    }
    image.setDevicePixelRatio(mask.devicePixelRatio());
    return image;
}

// Copies a FreeType bitmap into a piece: grey levels become an Alpha8 mask, BGRA becomes premultiplied
// ARGB32 (the same bytes on a little-endian machine, but copied by value to stay byte-order safe).
bool pieceFromBitmap(FT_Library library, const FT_Bitmap& bitmap, Piece& piece)
{
    const int width = static_cast<int>(bitmap.width);
    const int height = static_cast<int>(bitmap.rows);
    if (width <= 0 || height <= 0)
        return false;
    if (bitmap.pixel_mode == FT_PIXEL_MODE_BGRA) {
        piece.image = QImage(width, height, QImage::Format_ARGB32_Premultiplied);
        if (piece.image.isNull())
            return false;
        for (int y = 0; y < height; ++y) {
            const uchar* row = bitmap.buffer + static_cast<qptrdiff>(y) * bitmap.pitch;
            auto* out = reinterpret_cast<QRgb*>(piece.image.scanLine(y));
            for (int x = 0; x < width; ++x)
                out[x] = qRgba(row[4 * x + 2], row[4 * x + 1], row[4 * x], row[4 * x + 3]);
        }
        return true;
    }
    FT_Bitmap gray;
    FT_Bitmap_Init(&gray);
    const FT_Bitmap* source = &bitmap;
    int levels = 256;
    if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY) {
        if (FT_Bitmap_Convert(library, &bitmap, &gray, 1) != 0) {
            FT_Bitmap_Done(library, &gray);
            return false;
        }
        source = &gray;
        levels = std::max<int>(2, gray.num_grays);
    } else {
        levels = std::max<int>(2, bitmap.num_grays);
    }
    piece.image = QImage(width, height, QImage::Format_Alpha8);
    if (piece.image.isNull()) {
        FT_Bitmap_Done(library, &gray);
        return false;
    }
    for (int y = 0; y < height; ++y) {
        const uchar* row = source->buffer + static_cast<qptrdiff>(y) * source->pitch;
        uchar* out = piece.image.scanLine(y);
        if (levels == 256) {
            std::copy(row, row + width, out);
        } else {
            for (int x = 0; x < width; ++x)
                out[x] = static_cast<uchar>(std::min(255, row[x] * 255 / (levels - 1)));
        }
    }
    FT_Bitmap_Done(library, &gray);
    return true;
}

// A bitmap strike drawn at another size: masks are tinted first, then everything is scaled smoothly.
// False when an image could not be allocated.
bool scalePiece(Piece& piece, double factor)
{
    if (std::abs(factor - 1) < 1e-6)
        return true;
    if (piece.image.format() == QImage::Format_Alpha8) {
        QImage tinted(piece.image.size(), QImage::Format_ARGB32_Premultiplied);
        if (tinted.isNull())
            return false;
        for (int y = 0; y < tinted.height(); ++y) {
            const uchar* in = piece.image.constScanLine(y);
            auto* out = reinterpret_cast<QRgb*>(tinted.scanLine(y));
            for (int x = 0; x < tinted.width(); ++x)
                out[x] = qRgba(mul255(qRed(piece.color), in[x]), mul255(qGreen(piece.color), in[x]),
                    mul255(qBlue(piece.color), in[x]), mul255(qAlpha(piece.color), in[x]));
        }
        piece.image = tinted;
    }
    const int width = std::max(1, static_cast<int>(std::lround(piece.image.width() * factor)));
    const int height = std::max(1, static_cast<int>(std::lround(piece.image.height() * factor)));
    piece.image = piece.image.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                      .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    return !piece.image.isNull();
}

// The largest side a glyph image may have, for the em it is drawn at (the strike's for bitmap glyphs). A
// colour bitmap far larger than its strike is no glyph anyone can see whole but a memory bomb: an sbix
// PNG can declare 32767² pixels, which decodes to 4 GB before a single pixel is drawn.
int glyphSideLimit(double emPixels)
{
    return static_cast<int>(std::min<double>(kMaxBitmapGlyphSide, std::max(16.0, 4 * emPixels)));
}

double emPixelsOf(const OpenFace& open)
{
    if (open.scalable)
        return open.appliedPpem / 64.0;
    if (open.appliedStrike >= 0 && open.appliedStrike < open.face->num_fixed_sizes)
        return open.face->available_sizes[open.appliedStrike].y_ppem / 64.0;
    return 0;
}

// Whether the bitmap glyph the flags would load fits the limit, asked of FreeType without decoding it.
bool bitmapFits(FT_Face face, FT_UInt index, FT_Int32 flags, int limit)
{
    if (!FT_HAS_FIXED_SIZES(face))
        return true;
    if (FT_Load_Glyph(face, index, flags | FT_LOAD_BITMAP_METRICS_ONLY) != 0)
        return true; // the real load fails the same way and draws nothing
    const FT_GlyphSlot slot = face->glyph;
    if (slot->format != FT_GLYPH_FORMAT_BITMAP)
        return true;
    const FT_Pos width = std::max<FT_Pos>(slot->bitmap.width, slot->metrics.width / 64);
    const FT_Pos height = std::max<FT_Pos>(slot->bitmap.rows, slot->metrics.height / 64);
    return width <= limit && height <= limit;
}

// Loads and renders one glyph (or each COLR layer of it) with its pen at (x, y) in device pixels, y down.
void rasteriseGlyph(OpenFace& open, FT_UInt index, double x, double y, QRgb textColor, std::vector<Piece>& pieces)
{
    FT_Face face = open.face;
    const double floorX = std::floor(x);
    const double floorY = std::floor(y);
    const FT_Pos fractionX = std::lround((x - floorX) * 64);
    const FT_Pos fractionY = std::lround((y - floorY) * 64);
    const int penX = static_cast<int>(floorX);
    const int penY = static_cast<int>(floorY);
    const FT_Int32 outlineFlags = FT_LOAD_NO_HINTING;

    const int limit = glyphSideLimit(emPixelsOf(open));
    auto renderLoaded = [&](QRgb color) {
        FT_GlyphSlot slot = face->glyph;
        if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
            FT_BBox box {};
            FT_Outline_Get_CBox(&slot->outline, &box);
            // An outline no image could hold is not rasterised into a bitmap of its size first.
            if ((box.xMax - box.xMin) / 64 > kMaxImageSide || (box.yMax - box.yMin) / 64 > kMaxImageSide)
                return;
            FT_Outline_Translate(&slot->outline, fractionX, -fractionY);
            if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0)
                return;
            Piece piece;
            piece.color = color;
            if (pieceFromBitmap(open.library, slot->bitmap, piece)) {
                piece.topLeft = QPoint(penX + slot->bitmap_left, penY - slot->bitmap_top);
                pieces.push_back(std::move(piece));
            }
        } else if (slot->format == FT_GLYPH_FORMAT_BITMAP) {
            Piece piece;
            piece.color = color;
            // Checked again on what was loaded: the metrics-only load may not have seen every kind of strike.
            if (static_cast<int>(slot->bitmap.width) > limit || static_cast<int>(slot->bitmap.rows) > limit)
                return;
            if (!pieceFromBitmap(open.library, slot->bitmap, piece))
                return;
            const double factor = open.strikeFactor;
            if (!scalePiece(piece, factor))
                return;
            piece.topLeft = QPoint(static_cast<int>(std::lround(x + slot->bitmap_left * factor)),
                static_cast<int>(std::lround(y - slot->bitmap_top * factor)));
            pieces.push_back(std::move(piece));
        }
    };

    if (open.hasColorLayers) {
        FT_LayerIterator iterator {};
        iterator.p = nullptr;
        FT_UInt layerGlyph = 0;
        FT_UInt colorIndex = 0;
        bool layered = false;
        while (FT_Get_Color_Glyph_Layer(face, index, &layerGlyph, &colorIndex, &iterator)) {
            layered = true;
            QRgb color = textColor;
            if (colorIndex != 0xFFFF && open.palette && static_cast<int>(colorIndex) < open.paletteSize) {
                const FT_Color& entry = open.palette[colorIndex];
                color = qPremultiply(qRgba(entry.red, entry.green, entry.blue, entry.alpha));
            }
            if (FT_Load_Glyph(face, layerGlyph, outlineFlags) == 0)
                renderLoaded(color);
        }
        if (layered)
            return;
    }
    const FT_Int32 flags = outlineFlags | (FT_HAS_COLOR(face) ? FT_LOAD_COLOR : 0);
    if (bitmapFits(face, index, flags, limit) && FT_Load_Glyph(face, index, flags) == 0)
        renderLoaded(textColor);
}

// Device-pixel geometry shared by rasterising and measuring.
struct BlockGeometry {
    double ascent = 0;
    double descent = 0;
    double lineHeight = 0;

    double baseline(int line) const { return std::round(ascent + line * lineHeight); }
    int height(int lines) const { return static_cast<int>(std::ceil(ascent + descent + (lines - 1) * lineHeight)); }
};

FaceRenderer::Metrics metricsOf(const TextLayout& layout, double ratio)
{
    FaceRenderer::Metrics metrics;
    metrics.ascent = layout.ascent / ratio;
    metrics.descent = layout.descent / ratio;
    metrics.lineHeight = layout.lineHeight / ratio;
    metrics.lineCount = static_cast<int>(layout.lines.size());
    metrics.truncated = layout.truncated;
    double widest = 0;
    for (const TextLayout::Line& line : layout.lines) {
        widest = std::max(widest, line.advance);
        metrics.borrowedCharacters = metrics.borrowedCharacters
            || std::any_of(line.glyphs.cbegin(), line.glyphs.cend(),
                [](const TextLayout::Glyph& glyph) { return glyph.face != 0; });
    }
    if (layout.clipWidth > 0 && widest > layout.clipWidth) {
        widest = layout.clipWidth;
        metrics.truncated = true;
    }
    metrics.advance = widest / ratio;
    return metrics;
}

QColor opaqueOr(const QColor& color)
{
    return color.isValid() ? color : QColor(Qt::black);
}

// Sizes from outside are clamped to what can be drawn; a size that is not a number draws nothing sensible,
// so it falls back to the smallest.
double ratioOf(const FaceRenderer::Request& request)
{
    return std::isfinite(request.devicePixelRatio) && request.devicePixelRatio > 0
        ? std::min(request.devicePixelRatio, 8.0)
        : 1.0;
}

double pixelSizeOf(const FaceRenderer::Request& request)
{
    return std::isfinite(request.pixelSize) ? std::clamp(request.pixelSize, 0.5, 4096.0) : 0.5;
}

struct ShapedText {
    std::vector<std::shared_ptr<OpenFace>> faces; // the requested face, then the fallbacks its text needed
    TextLayout layout;
};

std::optional<ShapedText> shapeRequest(const FaceRenderer::Request& request, const FaceLocation& location)
{
    if (!location.isValid() && request.memoryFont.isNull())
        return std::nullopt;
    std::shared_ptr<OpenFace> open = FacePool::shared().borrow(location, request.memoryFont);
    if (!open)
        return std::nullopt;
    const double ratio = ratioOf(request);
    const double devicePixels = pixelSizeOf(request) * ratio;
    if (!prepareFace(*open, request, devicePixels))
        return std::nullopt;
    ShapedText shaped;
    shaped.faces.push_back(std::move(open));
    TextLayout::Options options;
    options.maxWidth = std::isfinite(request.maxWidth) && request.maxWidth > 0 ? request.maxWidth * ratio : 0;
    options.elide = request.overflow == FaceRenderer::Overflow::elide;
    options.maxLines = std::max(1, request.maxLines);
    options.maxHeight = std::isfinite(request.maxHeight) && request.maxHeight > 0 ? request.maxHeight * ratio : 0;
    options.minScale = std::isfinite(request.minScale) ? std::clamp(request.minScale, 0.1, 1.0) : 1.0;
    HarfBuzzShaper shaper(shaped.faces, request.features, devicePixels);
    const double scale = TextLayout::fitScale(shaper, request.text, options);
    if (scale >= 1) {
        shaped.layout = TextLayout::build(shaper, request.text, options);
        return shaped;
    }
    // Shaped again at the smaller size, so that glyphs are rasterised and hinted there, not scaled.
    shaped.faces.resize(1);
    if (!prepareFace(*shaped.faces.front(), request, devicePixels * scale))
        return std::nullopt;
    HarfBuzzShaper smaller(shaped.faces, request.features, devicePixels * scale);
    shaped.layout = TextLayout::build(smaller, request.text, options);
    return shaped;
}

FaceRenderer::Sample rasterise(const FaceRenderer::Request& request, ShapedText& shaped)
{
    const double ratio = ratioOf(request);
    const TextLayout& layout = shaped.layout;
    BlockGeometry block { layout.ascent, layout.descent, layout.lineHeight };
    const QRgb textColor = qPremultiply(opaqueOr(request.color).rgba());

    std::vector<Piece> pieces;
    double widest = 0;
    for (std::size_t line = 0; line < layout.lines.size(); ++line) {
        const double baseline = block.baseline(static_cast<int>(line));
        const TextLayout::Line& shapedLine = layout.lines[line];
        widest = std::max(widest, shapedLine.advance);
        for (const TextLayout::Glyph& glyph : shapedLine.glyphs)
            rasteriseGlyph(*shaped.faces[glyph.face], glyph.index, glyph.x, baseline - glyph.y, textColor, pieces);
    }

    const int lineCount = static_cast<int>(layout.lines.size());
    QRect box(0, 0, static_cast<int>(std::ceil(widest)), block.height(lineCount));
    for (const Piece& piece : pieces)
        box = box.united(piece.rect());
    if (layout.clipWidth > 0)
        box.setRight(std::min(box.right(), static_cast<int>(std::ceil(layout.clipWidth)) - 1));
    box.setWidth(std::min(box.width(), kMaxImageSide));
    box.setHeight(std::min(box.height(), kMaxImageSide));

    FaceRenderer::Sample sample;
    sample.metrics = metricsOf(layout, ratio);
    sample.origin = QPointF(-box.left() / ratio, (block.baseline(0) - box.top()) / ratio);
    if (box.width() <= 0 || box.height() <= 0)
        return sample;
    if (std::all_of(pieces.begin(), pieces.end(), [textColor](const Piece& piece) {
            return piece.image.format() == QImage::Format_Alpha8 && piece.color == textColor;
        })) {
        QImage mask(box.size(), QImage::Format_Alpha8);
        if (mask.isNull())
            return sample;
        mask.fill(0);
        if (stampMasks(mask, pieces, -box.topLeft())) {
            mask.setDevicePixelRatio(ratio);
            sample.image = mask;
            return sample;
        }
    }
    QImage image(box.size(), QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return sample;
    image.fill(Qt::transparent);
    for (const Piece& piece : pieces)
        compose(image, piece, -box.topLeft());
    image.setDevicePixelRatio(ratio);
    sample.image = image;
    return sample;
}

// FreeType's outline of each glyph, pen at (x, y) in device pixels, y down, appended to one path.
struct OutlineSink {
    QPainterPath* path = nullptr;
    double x = 0;
    double y = 0;
    bool open = false;

    QPointF at(const FT_Vector* point) const { return { x + point->x / 64.0, y - point->y / 64.0 }; }
};

int outlineMoveTo(const FT_Vector* to, void* user)
{
    auto* sink = static_cast<OutlineSink*>(user);
    if (sink->open)
        sink->path->closeSubpath();
    sink->path->moveTo(sink->at(to));
    sink->open = true;
    return 0;
}

int outlineLineTo(const FT_Vector* to, void* user)
{
    auto* sink = static_cast<OutlineSink*>(user);
    sink->path->lineTo(sink->at(to));
    return 0;
}

int outlineConicTo(const FT_Vector* control, const FT_Vector* to, void* user)
{
    auto* sink = static_cast<OutlineSink*>(user);
    sink->path->quadTo(sink->at(control), sink->at(to));
    return 0;
}

int outlineCubicTo(const FT_Vector* control1, const FT_Vector* control2, const FT_Vector* to, void* user)
{
    auto* sink = static_cast<OutlineSink*>(user);
    sink->path->cubicTo(sink->at(control1), sink->at(control2), sink->at(to));
    return 0;
}

FaceRenderer::Outline outlineOf(const FaceRenderer::Request& request, ShapedText& shaped)
{
    static const FT_Outline_Funcs funcs { outlineMoveTo, outlineLineTo, outlineConicTo, outlineCubicTo, 0, 0 };
    const double ratio = ratioOf(request);
    const TextLayout& layout = shaped.layout;
    FaceRenderer::Outline outline;
    // Contours of TrueType and CFF glyphs may overlap (variable fonts keep them apart): non-zero winding
    // fills them as the rasteriser does.
    outline.path.setFillRule(Qt::WindingFill);
    const QTransform toLogical = QTransform::fromScale(1 / ratio, 1 / ratio);
    for (std::size_t line = 0; line < layout.lines.size(); ++line) {
        const TextLayout::Line& shapedLine = layout.lines[line];
        outline.lines.append(shapedLine.text);
        const double baseline = static_cast<double>(line) * layout.lineHeight;
        int runFace = -1;
        for (const TextLayout::Glyph& glyph : shapedLine.glyphs) {
            if (glyph.face != runFace) {
                runFace = glyph.face;
                outline.runs.append({ shaped.faces[glyph.face]->location, {}, {}, {} });
                outline.runs.last().path.setFillRule(Qt::WindingFill);
            }
            FaceRenderer::GlyphRun& run = outline.runs.last();
            run.glyphs.append(glyph.index);
            run.positions.append(toLogical.map(QPointF(glyph.x, baseline - glyph.y)));
            FT_Face face = shaped.faces[glyph.face]->face;
            if (FT_Load_Glyph(face, glyph.index, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0
                || face->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
                continue;
            QPainterPath glyphPath;
            OutlineSink sink { &glyphPath, glyph.x, baseline - glyph.y, false };
            FT_Outline_Decompose(&face->glyph->outline, &funcs, &sink);
            if (sink.open)
                glyphPath.closeSubpath();
            glyphPath = toLogical.map(glyphPath);
            outline.path.addPath(glyphPath);
            run.path.addPath(glyphPath);
        }
    }
    outline.metrics = metricsOf(layout, ratio);
    return outline;
}

// A request as the sample cache keys it: a memory font by its identity only, with a weak reference that
// tells whether it is still that font. The cache never keeps a font alive, so a preview font its store
// has let go is freed however many of its samples are cached.
struct CacheKey {
    FaceRenderer::Request request; // its memory font left out
    quintptr font = 0;

    bool operator==(const CacheKey& other) const = default;
};

size_t qHash(const CacheKey& key, size_t seed = 0)
{
    return qHashMulti(seed, key.request, key.font);
}

CacheKey cacheKeyOf(const FaceRenderer::Request& request)
{
    CacheKey key { request, request.memoryFont.key() };
    key.request.memoryFont = {};
    return key;
}

// Samples drawn in one colour are kept as their coverage mask, a quarter of their pixels' size, and
// tinted when asked for. The tinted pixels of the samples asked for last are kept too (within their own
// budget), so that asking again gives the very same image. Tinting runs outside the lock.
struct CacheEntry {
    CacheKey key;
    MemoryFont::Weak font;
    FaceRenderer::Sample sample; // its image: a coverage mask (Alpha8) or the pixels themselves
    qint64 bytes = 0;
    QImage shown; // the mask tinted, while it is among the last asked for
    std::list<CacheEntry*>::iterator shownAt; // its place in the order of those, while `shown` is set

    bool isStale() const { return key.font != 0 && font.expired(); }
};
constexpr qint64 kShownBytes = 4ll * 1024 * 1024;

QRgb textColorOf(const FaceRenderer::Request& request)
{
    return qPremultiply(opaqueOr(request.color).rgba());
}

} // namespace

struct FaceRenderer::Private {
    mutable std::mutex mutex;
    CacheLimits limits;
    mutable std::list<CacheEntry> entries; // front = most recently used
    QHash<CacheKey, std::list<CacheEntry>::iterator> index;
    qint64 bytes = 0;
    std::list<CacheEntry*> shownOrder; // the entries holding tinted pixels, most recently asked for first
    qint64 shownBytes = 0;
    std::shared_ptr<const Resolver> resolver;
    // Counts forgetFailure() calls: a render that began before one and drew no face was begun before its
    // file came back, and is not cached.
    quint64 failuresForgotten = 0;

    void evict()
    {
        while (!entries.empty()
            && (static_cast<int>(entries.size()) > std::max(0, limits.samples)
                || bytes > std::max<qint64>(0, limits.bytes))) {
            erase(std::prev(entries.end()));
        }
    }

    void erase(std::list<CacheEntry>::iterator entry)
    {
        dropShown(*entry);
        bytes -= entry->bytes;
        index.remove(entry->key);
        entries.erase(entry);
    }

    // The entry of that key, unless its memory font has gone (a stale entry is let go).
    std::optional<std::list<CacheEntry>::iterator> find(const CacheKey& key)
    {
        const auto found = index.constFind(key);
        if (found == index.cend())
            return std::nullopt;
        if (found.value()->isStale()) {
            erase(found.value());
            return std::nullopt;
        }
        return found.value();
    }

    void dropShown(CacheEntry& entry)
    {
        if (entry.shown.isNull())
            return;
        shownBytes -= entry.shown.sizeInBytes();
        bytes -= entry.shown.sizeInBytes();
        entry.shown = QImage();
        shownOrder.erase(entry.shownAt);
    }

    static FaceRenderer::Sample withImage(const FaceRenderer::Sample& sample, const QImage& image)
    {
        FaceRenderer::Sample copy = sample;
        copy.image = image;
        return copy;
    }

    // The cached sample as callers see it, its mask tinted in the request's colour; the entry becomes the
    // most recently used. Called with the lock held; unlocks it while tinting.
    std::optional<FaceRenderer::Sample> shown(std::unique_lock<std::mutex>& lock, const Request& request)
    {
        const CacheKey key = cacheKeyOf(request);
        auto found = find(key);
        if (!found)
            return std::nullopt;
        entries.splice(entries.begin(), entries, *found);
        CacheEntry& entry = **found;
        if (entry.sample.image.format() != QImage::Format_Alpha8)
            return entry.sample;
        if (!entry.shown.isNull()) {
            shownOrder.splice(shownOrder.begin(), shownOrder, entry.shownAt);
            return withImage(entry.sample, entry.shown);
        }
        const FaceRenderer::Sample stored = entry.sample;
        lock.unlock();
        const QImage pixels = tinted(stored.image, textColorOf(request));
        lock.lock();
        found = find(key);
        if (!found)
            return withImage(stored, pixels); // let go meanwhile
        CacheEntry& kept = **found;
        if (kept.shown.isNull()) {
            kept.shown = pixels;
            shownBytes += pixels.sizeInBytes();
            bytes += pixels.sizeInBytes();
            shownOrder.push_front(&kept);
            kept.shownAt = shownOrder.begin();
            while (shownBytes > kShownBytes && shownOrder.size() > 1)
                dropShown(*shownOrder.back());
        }
        // Taken before the tinted pixels count against the cache's bound: keeping to it may let this
        // very entry go.
        FaceRenderer::Sample result = withImage(kept.sample, kept.shown);
        evict();
        return result;
    }

    FaceLocation locate(const Request& request) const
    {
        if (!request.memoryFont.isNull())
            return {};
        if (request.face.isValid() || request.postScriptName.isEmpty())
            return request.face;
        std::shared_ptr<const Resolver> current;
        {
            std::lock_guard lock(mutex);
            current = resolver;
        }
        if (!current || !*current)
            return {};
        return (*current)(request.postScriptName).value_or(FaceLocation {});
    }
};

FaceRenderer::FaceRenderer()
    : FaceRenderer(CacheLimits {})
{
}

FaceRenderer::FaceRenderer(CacheLimits limits)
    : d(std::make_unique<Private>())
{
    d->limits = limits;
}

FaceRenderer::~FaceRenderer() = default;

void FaceRenderer::setResolver(Resolver resolver)
{
    auto shared = std::make_shared<const Resolver>(std::move(resolver));
    std::lock_guard lock(d->mutex);
    d->resolver = std::move(shared);
}

FaceRenderer::Sample FaceRenderer::render(const Request& request)
{
    if (auto hit = cached(request))
        return *hit;

    quint64 failuresForgotten = 0;
    {
        std::lock_guard lock(d->mutex);
        failuresForgotten = d->failuresForgotten;
    }
    Sample sample;
    const FaceLocation location = d->locate(request);
    if (auto shaped = shapeRequest(request, location)) {
        sample = rasterise(request, *shaped);
    } else {
        sample = renderWithDefaultFont(request, true);
        sample.metrics.unreadableFile = location.isValid();
    }

    const CacheKey key = cacheKeyOf(request);
    std::unique_lock lock(d->mutex);
    // Another thread may have rendered the same request meanwhile: one image per key.
    const bool outdated = sample.metrics.usedFallback && failuresForgotten != d->failuresForgotten;
    if (!outdated && !d->find(key)) {
        CacheEntry entry { key, MemoryFont::Weak(request.memoryFont), sample, sample.image.sizeInBytes() + 256, {},
            {} };
        d->bytes += entry.bytes;
        d->entries.push_front(std::move(entry));
        d->index.insert(key, d->entries.begin());
        d->evict();
    }
    if (std::optional<Sample> shown = d->shown(lock, request))
        return *shown;
    // Limits that keep nothing: the pixels as rendered.
    lock.unlock();
    if (sample.image.format() == QImage::Format_Alpha8)
        sample.image = tinted(sample.image, textColorOf(request));
    return sample;
}

std::optional<FaceRenderer::Sample> FaceRenderer::cached(const Request& request) const
{
    std::unique_lock lock(d->mutex);
    return d->shown(lock, request);
}

FaceRenderer::Metrics FaceRenderer::measure(const Request& request) const
{
    const FaceLocation location = d->locate(request);
    if (auto shaped = shapeRequest(request, location))
        return metricsOf(shaped->layout, ratioOf(request));
    Metrics metrics = renderWithDefaultFont(request, false).metrics;
    metrics.unreadableFile = location.isValid();
    return metrics;
}

std::optional<FaceRenderer::Outline> FaceRenderer::outline(const Request& request) const
{
    Request plain = request;
    plain.overflow = Overflow::elide;
    if (request.overflow == Overflow::clip)
        plain.maxWidth = 0;
    auto shaped = shapeRequest(plain, d->locate(plain));
    if (!shaped)
        return std::nullopt;
    // Every face the text is drawn with, fallbacks included, must have outlines of its own.
    for (const TextLayout::Line& line : shaped->layout.lines) {
        for (const TextLayout::Glyph& glyph : line.glyphs) {
            const OpenFace& face = *shaped->faces[glyph.face];
            if (!face.scalable || face.hasColorLayers)
                return std::nullopt;
        }
    }
    if (!shaped->faces.front()->scalable || shaped->faces.front()->hasColorLayers)
        return std::nullopt;
    return outlineOf(plain, *shaped);
}

void FaceRenderer::setCacheLimits(CacheLimits limits)
{
    std::lock_guard lock(d->mutex);
    d->limits = limits;
    d->evict();
}

int FaceRenderer::cachedSampleCount() const
{
    std::lock_guard lock(d->mutex);
    return static_cast<int>(d->entries.size());
}

qint64 FaceRenderer::cachedBytes() const
{
    std::lock_guard lock(d->mutex);
    return d->bytes;
}

void FaceRenderer::forgetFailure(const Request& request)
{
    std::lock_guard lock(d->mutex);
    ++d->failuresForgotten;
    if (const auto found = d->find(cacheKeyOf(request)); found && (*found)->sample.metrics.usedFallback)
        d->erase(*found);
}

void FaceRenderer::clearCaches()
{
    g_faceGeneration.fetch_add(1, std::memory_order_relaxed);
    std::lock_guard lock(d->mutex);
    d->shownOrder.clear();
    d->entries.clear();
    d->index.clear();
    d->bytes = 0;
    d->shownBytes = 0;
}

size_t qHash(const FaceRenderer::Request& request, size_t seed)
{
    seed = qHashMulti(seed, request.face.filePath, static_cast<qint64>(request.face.faceIndex), request.postScriptName,
        request.text, request.pixelSize, request.devicePixelRatio, request.color.rgba64().toArgb32());
    seed = qHashMulti(seed, request.memoryFont.key(), request.fileStamp);
    for (auto it = request.variations.cbegin(); it != request.variations.cend(); ++it)
        seed = qHashMulti(seed, it.key(), it.value());
    for (auto it = request.features.cbegin(); it != request.features.cend(); ++it)
        seed = qHashMulti(seed, it.key(), it.value());
    return qHashMulti(seed, request.maxWidth, static_cast<int>(request.overflow), request.maxLines, request.maxHeight,
        request.minScale);
}
