/*
 * Opens one face of a font file with FreeType, reading it through a stream over a regular file,
 * and answers what the rest of the program asks of that face: names, metrics, tables and the
 * characters it maps. openFace() pairs a FreeType face with the stream it reads, and release()
 * frees the pair. A FontFace owns one such pair, hands it over on move and releases it on
 * destruction or move-assignment. The name table is read on first use and kept for later lookups.
 */
#include "platform/FontFace.h"

#include "platform/FontFileStream.h"
#include "platform/FontNames.h"
#include "platform/NamedInstance.h"
#include "platform/RegularFile.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_MULTIPLE_MASTERS_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#include <QFile>

#include <utility>

namespace {

// One FreeType library per thread; library stays null when initialisation failed, and every caller
// checks for that.
struct ThreadLibrary {
    FT_Library library = nullptr;
    ThreadLibrary()
    {
        if (FT_Init_FreeType(&library) != 0)
            library = nullptr;
    }
    ~ThreadLibrary()
    {
        if (library)
            FT_Done_FreeType(library);
    }
};

} // namespace

FT_Library FontFace::threadLibrary()
{
    // Built on a thread's first call and freed when that thread ends, so each face belongs to the
    // library of the thread that opened it.
    thread_local ThreadLibrary library;
    return library.library;
}

// On any failure returns null with *streamOut null; on success the caller must hand both face and
// stream to release().
FT_Face FontFace::openFace(const QString& filePath, long faceIndex, FT_Stream* streamOut)
{
    *streamOut = nullptr;
    FT_Library library = threadLibrary();
    if (!library || filePath.isEmpty())
        return nullptr;
    FT_Stream stream = FontFileStream::open(RegularFile::open(filePath));
    if (!stream)
        return nullptr;
    FT_Open_Args args {};
    args.flags = FT_OPEN_STREAM;
    args.stream = stream;
    FT_Face face = nullptr;
    if (FT_Open_Face(library, &args, faceIndex, &face) != 0) {
        // No face took the stream, so it is freed here rather than leaked.
        FontFileStream::destroy(stream);
        return nullptr;
    }
    *streamOut = stream;
    return face;
}

// FreeType closes the stream when the face goes; the stream record itself stays ours to free.
void FontFace::release(FT_Face face, FT_Stream stream)
{
    if (face)
        FT_Done_Face(face);
    FontFileStream::destroy(stream);
}

// A negative index is refused here: -1 only asks FreeType for a member count (memberCount()). Bits
// 16 and up of the index name an instance, so 0x20001 is instance 2 of face 1.
std::optional<FontFace> FontFace::open(const FaceLocation& location)
{
    if (!location.isValid() || location.faceIndex < 0)
        return std::nullopt;
    FT_Stream stream = nullptr;
    FT_Face face = openFace(location.filePath, location.faceIndex, &stream);
    if (!face)
        return std::nullopt;
    FontFace opened(face, stream, location);
    if (const auto instance = static_cast<unsigned>(location.faceIndex >> 16); instance != 0) {
        if (std::vector<FT_Fixed> coordinates = NamedInstance::correction(face, instance); !coordinates.empty()) {
            // The name is taken before the coordinates are set, so postScriptName() keeps
            // answering with it afterwards.
            opened.m_postScriptName = opened.postScriptName();
            FT_Set_Var_Design_Coordinates(face, FT_UInt(coordinates.size()), coordinates.data());
        }
    }
    return opened;
}

long FontFace::memberCount(const QString& filePath)
{
    FT_Stream stream = nullptr;
    // Index -1 checks the file and reports its num_faces without opening a real face; an
    // unreadable file gives 0.
    FT_Face face = openFace(filePath, -1, &stream);
    const long count = face ? face->num_faces : 0;
    release(face, stream);
    return count;
}

FontFace::FontFace(FT_Face face, FT_Stream stream, FaceLocation location)
    : m_face(face)
    , m_stream(stream)
    , m_location(std::move(location))
{
}

FontFace::FontFace(FontFace&& other) noexcept
    : m_face(std::exchange(other.m_face, nullptr))
    , m_stream(std::exchange(other.m_stream, nullptr))
    , m_location(std::move(other.m_location))
    , m_postScriptName(std::move(other.m_postScriptName))
    , m_nameTable(std::move(other.m_nameTable))
{
}

// The guard matters: without it, self-assignment would release the very face and stream it then
// takes back.
FontFace& FontFace::operator=(FontFace&& other) noexcept
{
    if (this != &other) {
        release(m_face, m_stream);
        m_face = std::exchange(other.m_face, nullptr);
        m_stream = std::exchange(other.m_stream, nullptr);
        m_location = std::move(other.m_location);
        m_postScriptName = std::move(other.m_postScriptName);
        m_nameTable = std::move(other.m_nameTable);
    }
    return *this;
}

FontFace::~FontFace()
{
    release(m_face, m_stream);
}

bool FontFace::isSfnt() const
{
    return FT_IS_SFNT(m_face);
}

QString FontFace::postScriptName() const
{
    if (m_postScriptName)
        return *m_postScriptName;
    if (const char* name = FT_Get_Postscript_Name(m_face))
        return QString::fromLatin1(name);
    // FreeType gives no name when the font's own holds a character outside printable ASCII
    // ("ÉclatDidone-Regular"); fontconfig and other programs still list and use such a face, so its name
    // is taken as the file gives it. An instance's own name is another record (its fvar entry says which).
    if (m_location.namedInstance() == 0)
        return name(FontNames::postScript).value_or(QString());
    return {};
}

int FontFace::unitsPerEm() const
{
    // A scalable face reports its own units per em here.
    if (m_face->units_per_EM != 0)
        return m_face->units_per_EM;
    // FreeType leaves it 0 for bitmap-only faces (colour emoji in CBDT), whose head table still has it.
    const auto* head = static_cast<const TT_Header*>(FT_Get_Sfnt_Table(m_face, FT_SFNT_HEAD));
    return head ? head->Units_Per_EM : 0;
}

qint64 FontFace::glyphCount() const
{
    return m_face->num_glyphs;
}

double FontFace::outlineTop(char32_t character) const
{
    const FT_UInt glyph = FT_Get_Char_Index(m_face, character);
    if (glyph == 0)
        return 0;
    // Unscaled and unhinted: the outline in font units, whatever size the face is set to.
    if (FT_Load_Glyph(m_face, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0)
        return 0;
    if (m_face->glyph->format != FT_GLYPH_FORMAT_OUTLINE || m_face->glyph->outline.n_points == 0)
        return 0;
    FT_BBox box;
    FT_Outline_Get_CBox(&m_face->glyph->outline, &box);
    return static_cast<double>(box.yMax);
}

double FontFace::xHeight() const
{
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(m_face, FT_SFNT_OS2));
    // FreeType marks a missing OS/2 table with version 0xFFFF, and sxHeight only exists from
    // version 2 on; otherwise the top of the 'x' outline serves, in font units.
    if (os2 && os2->version != 0xFFFF && os2->version >= 2 && os2->sxHeight > 0)
        return os2->sxHeight;
    return outlineTop(U'x');
}

double FontFace::capHeight() const
{
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(m_face, FT_SFNT_OS2));
    // Same rule as xHeight(), with sCapHeight and the top of 'H'.
    if (os2 && os2->version != 0xFFFF && os2->version >= 2 && os2->sCapHeight > 0)
        return os2->sCapHeight;
    return outlineTop(U'H');
}

bool FontFace::hasTable(quint32 tableTag) const
{
    FT_ULong length = 0;
    // A null buffer asks only for the length; success means the table is there, even when it is
    // empty.
    return FT_Load_Sfnt_Table(m_face, tableTag, 0, nullptr, &length) == 0;
}

QByteArray FontFace::table(quint32 tableTag) const
{
    FT_ULong length = 0;
    // First call learns the length, second fills the buffer; an absent or empty table gives empty
    // bytes.
    if (FT_Load_Sfnt_Table(m_face, tableTag, 0, nullptr, &length) != 0 || length == 0)
        return {};
    QByteArray bytes(static_cast<qsizetype>(length), Qt::Uninitialized);
    if (FT_Load_Sfnt_Table(m_face, tableTag, 0, reinterpret_cast<FT_Byte*>(bytes.data()), &length) != 0)
        return {};
    return bytes;
}

std::optional<QString> FontFace::name(quint16 nameId) const
{
    // An empty result is cached too, so a face without a name table is asked only once.
    if (!m_nameTable)
        m_nameTable = table(tag("name"));
    return FontNames::find(*m_nameTable, nameId);
}

bool FontFace::mapsCharacter(char32_t character) const
{
    // With no charmap selected, no character counts as mapped.
    return m_face->charmap && FT_Get_Char_Index(m_face, character) != 0;
}

QList<char32_t> FontFace::characterSet() const
{
    QList<char32_t> characters;
    if (!m_face->charmap)
        return characters;
    FT_UInt glyph = 0;
    // Walks the charmap in ascending code order; glyph 0 from FreeType ends the walk.
    for (FT_ULong c = FT_Get_First_Char(m_face, &glyph); glyph != 0; c = FT_Get_Next_Char(m_face, c, &glyph))
        characters.append(static_cast<char32_t>(c));
    return characters;
}
