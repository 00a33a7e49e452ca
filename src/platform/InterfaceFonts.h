#pragma once

#include <QByteArray>
#include <QList>
#include <QStringList>

#include <optional>

// The desktop's interface and monospace fonts for the window's own texts. Qt reads fontconfig's
// interface configuration, which holds the system's font folders only (FontConfig::interfaceConfiguration):
// a desktop font that lives only in the user's folders would be missing from it, and the window would
// not look as the desktop asks, and letters only such a font covers would show as boxes. Such a font is
// read once into memory and given to Qt from there (QFontDatabase::addApplicationFontFromData): a copy no
// rewrite of the file on disk can reach. The desktop's fonts and the fallbacks for scripts
// (InterfaceFallbacks) share one budget.
namespace InterfaceFonts {

// For each family, what the program's full configuration draws it with, when that face's file is not in
// the interface configuration: every file of that family outside it, read into memory (each at most
// kMaxFileBytes, all at most kMaxTotalBytes; a file that is not a regular file, or too large, is skipped).
// May build the program's configuration: call off the main thread.
QList<QByteArray> privateCopiesFor(const QStringList& families);

// Those copies added to Qt's font database: answers the families added. Main thread, once the
// QGuiApplication exists (it waits for what privateCopiesFor does).
QStringList addPrivateCopies(const QStringList& families);

// The desktop's own fonts (QFontDatabase::systemFont: the general and the fixed-pitch one). Main thread.
QStringList desktopFamilies();

// The whole file, when it is a regular file of at most kMaxFileBytes and `room` bytes; nothing otherwise.
std::optional<QByteArray> privateCopy(const QString& path, qint64 room);

struct Coverage {
    // The files to copy.
    QStringList files;
    // The characters no file of the program's configuration maps: they stay boxes until a font that maps
    // them comes.
    QList<char32_t> uncovered;
    // The configuration looked in, as FontConfig::generation() numbers it.
    quint64 generation = 0;
};

// The files of the program's configuration outside the interface configuration that draw those of the
// characters no face Qt reads maps, nor a copy made before: for each such character the smallest file
// (scalable or colour) that maps it, one file standing for every character it maps. Characters that draw
// nothing (controls, spaces, format characters) are not looked for; those no file maps are answered. The
// files answered count as copied from then on. Takes fontconfig's lock: call off the main thread.
Coverage filesCovering(const QList<char32_t>& characters);

// A file's bytes for a copy, within kMaxFileBytes and what is left of kMaxTotalBytes (taken from it);
// nothing for a file that is not a regular file, too large or unreadable. Safe from any thread.
std::optional<QByteArray> readCopy(const QString& path);

// Gives copies to Qt's font database, and makes Qt resolve its texts' fonts and fallbacks again, those of
// every widget included (each is given its font anew, and told it changed); answers their families (none
// for a copy Qt refused, its bytes given back to kMaxTotalBytes). Main thread.
QStringList addCopies(const QList<QByteArray>& copies);

inline constexpr qint64 kMaxFileBytes = 64LL * 1024 * 1024;
inline constexpr qint64 kMaxTotalBytes = 192LL * 1024 * 1024;

} // namespace InterfaceFonts
