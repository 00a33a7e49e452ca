#pragma once

#include "platform/FontDescriptor.h"

#include <QList>
#include <QString>

// The fonts this process can use, as fontconfig lists them (system and user folders, the activation link
// folder, and the files added for this process alone), read through FreeType. fontconfig only says which
// (file, face) pairs exist and filters the formats (TrueType and CFF flavours of OpenType); names and
// traits come from the font file itself, because fontconfig invents PostScript names for the named
// instances of variable fonts.
//
// A variable font with named instances is listed as those instances (face index | n << 16), each with its
// own PostScript name (named by instancePostScriptName when the font gives it none) and variation axes;
// one without named instances is listed once.
//
// Traits: weight from usWeightClass or the instance's wght, (w − 400) / 300 up to 400, (w − 400) / 500
// above; width (usWidthClass − 5) / 4, or the class of the instance's wdth; slant −italicAngle / 30, or
// −slnt / 30; all clamped to −1 … 1. Symbolic traits: see SymbolicTraits; bits 28 to 31 are the high
// byte of OS/2 sFamilyClass.
namespace FontSystem {

// The fonts installed in fontconfig's folders first, then the files we activated, then the files added
// for this process alone (watched-folder previews); each group sorted by path, then face index. With
// removeDuplicates, each PostScript name keeps one face, in the place of its first: the one of the newest
// file (compareVersions), and of files of one version the first, so an installed font is preferred to a
// copy of it in a watched folder. Faces without a PostScript name are all kept. Every enumeration updates
// PostScriptResolver::shared(). Files are read in parallel; fontconfig is asked under its lock.
QList<FontDescriptor> availableDescriptors(bool removeDuplicates);

// Which of two files of one face is newer, as the platform's own de-duplication decides: the higher
// head.fontRevision, then the higher version string, compared number by number ("Version 2.10" is newer
// than "Version 2.9"). Negative, 0 or positive as a is older, as old or newer than b.
int compareVersions(const FontDescriptor& a, const FontDescriptor& b);

// The PostScript name of a named instance that does not carry one (Adobe's rule for variation fonts):
// the family prefix (the font's variations PostScript name prefix, else its typographic family, else its
// family), a hyphen and the instance's subfamily name, both with every character but the ASCII letters and
// digits removed ("Glyphora Unnamed", "Semi Bold" → "GlyphoraUnnamed-SemiBold"). A name longer than 63
// characters is cut to 63: its start, a hyphen, 8 hexadecimal digits of the whole name's SHA-256 and "...".
// Empty when the prefix keeps no character.
QString instancePostScriptName(const QString& familyPrefix, const QString& subfamily);

// What listing the fonts would find, as a short digest: fontconfig's version, its configuration files,
// its font folders and the cache file it reads each of them from (each with its modification time and
// size; the caches of folders that only other programs configure are left out), and the files added for
// this process (each with its size and modification time). Equal stamps mean that a listing would find the
// same faces in the same unchanged files, as far as fontconfig itself can tell (it too misses a file
// rewritten in place in a folder that did not change). Reads no font; a few hundred stats and cache
// look-ups, and one stat per file added for this process.
QByteArray sourcesStamp();

// Every face of one font file in the same form: each member of a collection, each named instance.
QList<FontDescriptor> descriptorsOfFile(const QString& path);

// A path inside the activation link folder names a link: the file it points to. Any other path is
// returned as it is.
QString realFilePath(const QString& path);

// The trait scales, exposed for the tests of the mapping.
double weightTrait(double weightClass);
double widthTrait(double widthClass);
double slantTrait(double italicAngleDegrees);

} // namespace FontSystem
