#pragma once

#include <QHash>
#include <QString>

// Every folder the program reads or writes, derived from $HOME and the XDG variables at each call,
// so a test that redirects the environment redirects every path with it.
namespace Paths {

QString home();
// The path as the user reads it: "~" for the home folder.
QString displayPath(const QString& path);
// The display path for a text that wraps: a line may break after a separator, never inside a folder name.
// Spaces become no-break spaces and every other break inside a name is closed with a word joiner, so the
// text reads the same and a long path wraps at its separators.
QString wrappingDisplayPath(const QString& path);
QString dataHome(); // $XDG_DATA_HOME, default ~/.local/share
QString cacheHome(); // $XDG_CACHE_HOME, default ~/.cache
QString configHome(); // $XDG_CONFIG_HOME, default ~/.config

// Where file dialogs start, never the process's working folder: the desktop's Documents and Pictures
// folders (xdg-user-dirs), or the home folder when that folder does not exist.
QString documentsFolder();
QString picturesFolder();

// $XDG_RUNTIME_DIR (the user's own folder for sockets and locks) when it is set, else the data folder.
QString runtimeFolder();

// The program's own data folder (index, JSON files). Not created here.
QString dataFolder();
// The same, created (with its parents) on every call; answered even when creation fails.
QString createdDataFolder();
// Where the "user Library" folders live: Glyphora/Library and Glyphora/Google Fonts go below it.
QString userLibrary();
// The program's cache root: Glyphora/GoogleSubsets and Glyphora/GooglePreviews go below it.
QString caches();
// The user's fonts folder and the legacy one that fontconfig still scans.
QString userFontsFolder();
QString legacyUserFontsFolder();
// The folder that holds one symlink per font file activated for all applications.
QString activationLinkFolder();
// Where installed Google Fonts families go, one folder each.
QString googleFontsFolder();
// Folders fontconfig scans for the whole system: the system's own, then the local administrator's.
QStringList systemFontFolders();
QString localFontsFolder();
// Creates the folder and its parents; true when it exists afterwards.
bool ensureFolder(const QString& path);
// A folder's path as a prefix that only its own contents start with: "/" appended unless it ends with one.
QString folderPrefix(const QString& path);
// The nearest folder above the path that is there (at worst "/"): where a folder still missing will be made.
QString nearestExistingParent(const QString& path);
// Each of the paths with its nearest existing parent: the folders to look out from for those still missing.
QHash<QString, QString> nearestExistingParents(const QStringList& paths);

} // namespace Paths
