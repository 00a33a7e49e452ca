#pragma once

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

// A font held in memory rather than in a file: immutable bytes that FreeType accepted as an sfnt font,
// shared by every copy and by every renderer thread that draws with it. Such fonts are never registered
// with fontconfig or Qt's font database: a Google Fonts subset bears the real family name, and would
// otherwise stand in for the installed family everywhere.
//
// Copies are cheap; two copies are equal when they share the same bytes (not when two byte arrays happen
// to be equal), which is what lets a renderer keep one open face per font.
class MemoryFont {
public:
    // A reference that does not keep the font alive, for caches keyed by a font: a font nobody holds any
    // more is freed, and a new font that happens to get the same address never passes for it.
    class Weak {
    public:
        Weak() = default;
        explicit Weak(const MemoryFont& font)
            : d(font.d)
        {
        }
        bool expired() const { return d.expired(); }

    private:
        std::weak_ptr<const void> d;
    };

    MemoryFont() = default;

    // Opens the bytes with FreeType; nothing unless they hold an sfnt font (TrueType, OpenType, or a WOFF
    // that FreeType unpacks) with at least one glyph. Opening parses the font: call it off the main thread.
    static std::optional<MemoryFont> open(const QByteArray& bytes);

    bool isNull() const { return !d; }
    const QByteArray& bytes() const;
    QString familyName() const;
    QString styleName() const;
    // Identity of the shared bytes, for hashing; 0 for a null font.
    quintptr key() const { return reinterpret_cast<quintptr>(d.get()); }
    // Whether another copy holds the same font (a view drawing with it), besides this one.
    bool isShared() const { return d.use_count() > 1; }

    bool operator==(const MemoryFont& other) const { return d == other.d; }

private:
    struct Data {
        QByteArray bytes;
        QString familyName;
        QString styleName;
    };
    std::shared_ptr<const Data> d;
};
