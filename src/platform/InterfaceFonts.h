#pragma once

#include <QByteArray>
#include <QStringList>

#include <optional>

// The desktop's interface and monospace fonts for the window's own texts. Qt reads fontconfig's
// interface configuration, which holds the system's font folders only (FontConfig::interfaceConfiguration):
// a desktop font that lives only in the user's folders would be missing from it, and the window would
// not look as the desktop asks. Such a font is read once into memory and given to Qt from there
// (QFontDatabase::addApplicationFontFromData): a copy no rewrite of the file on disk can reach.
namespace InterfaceFonts {

// For each family, what the program's full configuration draws it with, when that face's file is not in
// the interface configuration: every file of that family outside it, read into memory (each at most
// kMaxFileBytes, all at most kMaxTotalBytes; a file that is not a regular file, or too large, is skipped)
// and added to Qt's font database. Answers the families added. Call on the main thread, once the
// QGuiApplication exists.
QStringList addPrivateCopies(const QStringList& families);

// The same for the desktop's own fonts (QFontDatabase::systemFont: the general and the fixed-pitch one).
QStringList addPrivateCopiesOfDesktopFonts();

// The whole file, when it is a regular file of at most kMaxFileBytes and `room` bytes; nothing otherwise.
std::optional<QByteArray> privateCopy(const QString& path, qint64 room);

inline constexpr qint64 kMaxFileBytes = 64LL * 1024 * 1024;
inline constexpr qint64 kMaxTotalBytes = 192LL * 1024 * 1024;

} // namespace InterfaceFonts
