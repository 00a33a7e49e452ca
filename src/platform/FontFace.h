#pragma once

#include "platform/FaceLocation.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

typedef struct FT_LibraryRec_* FT_Library;
typedef struct FT_FaceRec_* FT_Face;
typedef struct FT_StreamRec_* FT_Stream;

// One face opened by FreeType from its file (a collection member or a named instance by its face index,
// at the instance's true coordinates: see NamedInstance).
// FreeType objects are never shared between threads: each thread has its own FT_Library and a FontFace
// stays on the thread that opened it. Reading is lazy and cached (the name table is copied once).
//
// Files are read with pread, never mapped: FreeType's own file access maps every file it opens, and
// unmapping it again on many threads at once costs a TLB shootdown across all cores each time, which
// dominated a full index build.
class FontFace {
public:
    static std::optional<FontFace> open(const FaceLocation& location);
    // The number of faces in a file (members of a collection; 1 for a plain font); 0 when unreadable.
    static long memberCount(const QString& filePath);

    FontFace(FontFace&& other) noexcept;
    FontFace& operator=(FontFace&& other) noexcept;
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;
    ~FontFace();

    // The calling thread's FreeType library, created on first use and released when the thread ends.
    static FT_Library threadLibrary();
    static constexpr quint32 tag(const char (&text)[5])
    {
        return quint32(quint8(text[0])) << 24 | quint32(quint8(text[1])) << 16 | quint32(quint8(text[2])) << 8
            | quint32(quint8(text[3]));
    }

    FT_Face handle() const { return m_face; }
    const FaceLocation& location() const { return m_location; }
    // The PostScript name FreeType gives the face as opened, the one a named instance carries included
    // (FT_Get_Postscript_Name answers a made-up name once an instance's coordinates were set right), else
    // the name table's own as it is, even outside the OpenType rules; empty when it has none.
    QString postScriptName() const;
    bool isSfnt() const;

    // From the head table, bitmap-only faces included.
    int unitsPerEm() const;
    qint64 glyphCount() const;
    // In font units: OS/2 sxHeight and sCapHeight when the table has them, else the top of 'x' and 'H'.
    double xHeight() const;
    double capHeight() const;

    bool hasTable(quint32 tag) const;
    // The raw table; empty when the face has none.
    QByteArray table(quint32 tag) const;
    QByteArray os2Table() const { return table(tag("OS/2")); }
    // The face's own name record (see FontNames for which record is chosen).
    std::optional<QString> name(quint16 nameId) const;

    bool mapsCharacter(char32_t character) const;
    // Every character the face's selected cmap maps to a glyph, ascending.
    QList<char32_t> characterSet() const;

private:
    FontFace(FT_Face face, FT_Stream stream, FaceLocation location);
    static FT_Face openFace(const QString& filePath, long faceIndex, FT_Stream* stream);
    static void release(FT_Face face, FT_Stream stream);
    double outlineTop(char32_t character) const;

    FT_Face m_face = nullptr;
    FT_Stream m_stream = nullptr;
    FaceLocation m_location;
    std::optional<QString> m_postScriptName;
    mutable std::optional<QByteArray> m_nameTable;
};
