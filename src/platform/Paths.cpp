/*
 * Works out the program's folders from $HOME and the XDG variables on every call, with nothing
 * cached, and turns paths into their home-relative display form. The XDG helpers fall back to
 * folders below home(), and runtimeFolder falls back to dataFolder. The font folders add fixed
 * names to dataHome, home or userLibrary. ensureFolder creates a folder when it is needed, and
 * nearestExistingParent climbs to the first folder that exists.
 */
#include "platform/Paths.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>
#include <QTextBoundaryFinder>
#include <QtGlobal>

namespace {

// XDG says: a variable that is unset, empty or not absolute is ignored in favour of the default.
QString xdgFolder(const char* variable, const QString& fallbackBelowHome)
{
    // qEnvironmentVariable answers empty for an unset variable, so unset and empty take the same
    // fallback; XDG_DATA_HOME="rel/dir" is not absolute and gives home() + "/.local/share".
    const QString value = qEnvironmentVariable(variable);
    if (!value.isEmpty() && QDir::isAbsolutePath(value))
        return QDir::cleanPath(value);
    return QDir::cleanPath(Paths::home() + QLatin1Char('/') + fallbackBelowHome);
}

} // namespace

namespace Paths {

QString home()
{
    const QString value = qEnvironmentVariable("HOME");
    // cleanPath drops a trailing slash, so a HOME of "/home/a/" compares equal to "/home/a" in
    // displayPath; an empty HOME falls back to Qt's own home path.
    return value.isEmpty() ? QDir::homePath() : QDir::cleanPath(value);
}

QString displayPath(const QString& path)
{
    const QString folder = home();
    if (path == folder)
        return QStringLiteral("~");
    // The prefix carries the separator so that a sibling such as "/home/ann2" of home "/home/ann"
    // is left alone, while "/home/ann/x" becomes "~/x".
    if (path.startsWith(folder + QLatin1Char('/')))
        return QLatin1Char('~') + path.mid(folder.size());
    return path;
}

QString wrappingDisplayPath(const QString& path)
{
    constexpr QChar kNoBreakSpace(0x00A0);
    constexpr QChar kWordJoiner(0x2060);
    constexpr QChar kZeroWidthSpace(0x200B);
    QString wrapping;
    // Splitting "/usr/share" gives "", "usr", "share", and the empty first name marks an absolute
    // path; "~/x" gives "~", "x".
    const QStringList names = displayPath(path).split(QLatin1Char('/'));
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (i > 0) {
            wrapping += QLatin1Char('/');
            // A line may break after each separator, the leading one of an absolute path aside.
            if (i > 1 || !names.first().isEmpty())
                wrapping += kZeroWidthSpace;
        }
        QString name = names.at(i);
        name.replace(QLatin1Char(' '), kNoBreakSpace);
        QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, name);
        qsizetype from = 0;
        // Only boundaries strictly inside the name get a word joiner, because those at 0 and at
        // the end lie at separators; toNextBoundary returns -1 past the end, which the at > 0 test
        // turns into the loop's exit.
        for (qsizetype at = breaks.toNextBoundary(); at > 0 && at < name.size(); at = breaks.toNextBoundary()) {
            wrapping += QStringView(name).mid(from, at - from);
            wrapping += kWordJoiner;
            from = at;
        }
        wrapping += QStringView(name).mid(from);
    }
    return wrapping;
}

namespace {

// The desktop's folder of that kind (xdg-user-dirs) when it exists, else the home folder.
QString existingUserFolder(QStandardPaths::StandardLocation location)
{
    const QString folder = QStandardPaths::writableLocation(location);
    // The writable location can name a folder that was never created, and only an existing
    // directory is used.
    return !folder.isEmpty() && QFileInfo(folder).isDir() ? QDir::cleanPath(folder) : home();
}

} // namespace

QString documentsFolder()
{
    return existingUserFolder(QStandardPaths::DocumentsLocation);
}
QString picturesFolder()
{
    return existingUserFolder(QStandardPaths::PicturesLocation);
}

QString dataHome()
{
    return xdgFolder("XDG_DATA_HOME", QStringLiteral(".local/share"));
}
QString cacheHome()
{
    return xdgFolder("XDG_CACHE_HOME", QStringLiteral(".cache"));
}
QString configHome()
{
    return xdgFolder("XDG_CONFIG_HOME", QStringLiteral(".config"));
}

QString runtimeFolder()
{
    // This is the same test as xdgFolder, but the fallback is the program's data folder rather
    // than a folder below home.
    const QString value = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!value.isEmpty() && QDir::isAbsolutePath(value))
        return QDir::cleanPath(value);
    return dataFolder();
}

QString dataFolder()
{
    return dataHome() + QStringLiteral("/Glyphora");
}

QString createdDataFolder()
{
    const QString folder = dataFolder();
    ensureFolder(folder);
    return folder;
}

QString userLibrary()
{
    return dataHome();
}
QString caches()
{
    return cacheHome();
}
QString userFontsFolder()
{
    return dataHome() + QStringLiteral("/fonts");
}
QString legacyUserFontsFolder()
{
    return home() + QStringLiteral("/.fonts");
}
QString activationLinkFolder()
{
    return userFontsFolder() + QStringLiteral("/Glyphora");
}
QString googleFontsFolder()
{
    return userLibrary() + QStringLiteral("/Glyphora/Google Fonts");
}

QString localFontsFolder()
{
    return QStringLiteral("/usr/local/share/fonts");
}

QStringList systemFontFolders()
{
    return { QStringLiteral("/usr/share/fonts"), localFontsFolder() };
}

bool ensureFolder(const QString& path)
{
    if (QFileInfo(path).isDir())
        return true;
    // The second isDir makes the answer true only when a directory is really there after mkpath.
    return QDir().mkpath(path) && QFileInfo(path).isDir();
}

QString folderPrefix(const QString& path)
{
    // "/a" gives "/a/" while "/" stays as it is, so "/ab" does not count as inside "/a".
    return path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
}

QString nearestExistingParent(const QString& path)
{
    // The climb starts at the parent, so even an existing path gives its parent. For example,
    // "/home/a/new/sub" with only "/home/a" present gives "/home/a". For absolute paths the loop
    // stops at "/".
    QString parent = QFileInfo(QDir::cleanPath(path)).path();
    while (!QFileInfo(parent).isDir() && parent != QLatin1String("/"))
        parent = QFileInfo(parent).path();
    return parent;
}

QHash<QString, QString> nearestExistingParents(const QStringList& paths)
{
    QHash<QString, QString> parents;
    // A path listed twice yields one key, because insert replaces.
    for (const QString& path : paths)
        parents.insert(path, nearestExistingParent(path));
    return parents;
}

} // namespace Paths
