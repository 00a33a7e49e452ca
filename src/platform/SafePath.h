#pragma once

#include <QString>

#include <optional>

// Paths built from outside data (family names, manifest entries, names in downloads) go through here.
namespace SafePath {

// True for a single usable path component: not empty, not "." or "..", no separator, no control character.
bool isSafeComponent(const QString& name);

// True for a name a file on disk can have: not empty, not "." or "..", no "/" and no NUL. Backslashes and
// control characters are ordinary characters of a Linux file name (an archive made on Windows leaves
// "Fonts\Arial.ttf"): a record of files that were on disk names them as they were, and such a name leads
// nowhere but to its own folder's child.
bool isFileSystemName(const QString& name);

// root + "/" + name when name is a safe component and the result stays inside root; otherwise nothing.
std::optional<QString> child(const QString& root, const QString& name);

// True when path lies strictly inside root (after cleaning both), compared component-wise.
bool isInside(const QString& path, const QString& root);

// A file name proposed from outside data (a family name): separators and control characters become "_",
// leading dots are dropped (no hidden file), and the name is cut at a character boundary so that it and
// an extension of reservedBytes bytes still fit the file system's 255-byte limit. "_" when nothing is left.
QString fileName(const QString& name, int reservedBytes = 0);

} // namespace SafePath
