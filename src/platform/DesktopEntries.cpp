/*
 * Scans .desktop files folder by folder, keeps the [Desktop Entry] keys of each application entry,
 * and indexes its localised name by resolved executable path and by file name. Insertions never
 * overwrite, so the first folder, and within it the first file reached, wins; name() tries exact
 * path, then canonical path, then file name.
 */
#include "platform/DesktopEntries.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace {

// Entries are a few hundred bytes; anything much larger is not one.
constexpr qint64 kMaximumEntrySize = 256 * 1024;

struct Entry {
    QHash<QString, QString> keys; // of the [Desktop Entry] group
};

std::optional<Entry> readEntry(const QString& path)
{
    QFile file(path);
    // An oversized file is skipped unread; a missing file has size 0, so open() decides for it.
    if (file.size() > kMaximumEntrySize || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    Entry entry;
    bool inMainGroup = false;
    for (const QByteArray& rawLine : file.readAll().split('\n')) {
        const QString line = QString::fromUtf8(rawLine).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            // Any other group header stops collection until [Desktop Entry] comes again; keys
            // before any header are ignored.
            inMainGroup = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        if (!inMainGroup)
            continue;
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // No '=' (-1) or an empty key ('=' first, 0) skips the line.
        if (equals <= 0)
            continue;
        const QString key = line.left(equals).trimmed();
        if (!entry.keys.contains(key))
            entry.keys.insert(key, line.mid(equals + 1).trimmed());
    }
    return entry;
}

QString localizedName(const Entry& entry, const QString& language)
{
    QStringList candidates;
    if (!language.isEmpty()) {
        // "fr_FR.UTF-8@euro" gives "fr_FR", then "fr".
        const QString withoutEncoding = language.section(QLatin1Char('.'), 0, 0).section(QLatin1Char('@'), 0, 0);
        candidates << withoutEncoding << withoutEncoding.section(QLatin1Char('_'), 0, 0);
    }
    for (const QString& candidate : candidates) {
        const QString value = entry.keys.value(QStringLiteral("Name[%1]").arg(candidate));
        if (!value.isEmpty())
            return value;
    }
    return entry.keys.value(QStringLiteral("Name"));
}

QString resolvedPath(const QString& program)
{
    // A word with a slash is taken as a path as it is; any other word is searched on PATH, and
    // when it is not found the entry counts only by file name.
    const QString found = program.contains(QLatin1Char('/')) ? program : QStandardPaths::findExecutable(program);
    if (found.isEmpty())
        return {};
    const QString canonical = QFileInfo(found).canonicalFilePath();
    // Links resolve to their target, matching how /proc names a running program; a path that does
    // not exist keeps its found form.
    return canonical.isEmpty() ? found : canonical;
}

} // namespace

QStringList DesktopEntries::standardFolders()
{
    return QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation);
}

QString DesktopEntries::program(const QString& tryExec, const QString& exec)
{
    if (!tryExec.isEmpty())
        return tryExec;
    QStringList words = QProcess::splitCommand(exec);
    // "env FOO=1 -i prog --x" drops env, FOO=1 and -i, leaving prog.
    if (!words.isEmpty() && words.first() == QLatin1String("env")) {
        words.removeFirst();
        while (!words.isEmpty()
            && (words.first().contains(QLatin1Char('=')) || words.first().startsWith(QLatin1Char('-'))))
            words.removeFirst();
    }
    return words.isEmpty() ? QString() : words.first();
}

DesktopEntries DesktopEntries::read(const QStringList& folders, const QString& language)
{
    DesktopEntries result;
    for (const QString& folder : folders) {
        QDirIterator files(folder, { QStringLiteral("*.desktop") }, QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const std::optional<Entry> entry = readEntry(files.next());
            if (!entry || entry->keys.value(QStringLiteral("Type")) != QLatin1String("Application")
                || entry->keys.value(QStringLiteral("Hidden")) == QLatin1String("true"))
                continue;
            const QString name = localizedName(*entry, language);
            const QString started
                = program(entry->keys.value(QStringLiteral("TryExec")), entry->keys.value(QStringLiteral("Exec")));
            if (name.isEmpty() || started.isEmpty())
                continue;
            const QString path = resolvedPath(started);
            if (!path.isEmpty() && !result.m_byPath.contains(path))
                result.m_byPath.insert(path, name);
            // The file-name key comes from the word as written, so it works even when the program
            // is not on PATH here.
            const QString fileName = QFileInfo(started).fileName();
            if (!result.m_byFileName.contains(fileName))
                result.m_byFileName.insert(fileName, name);
        }
    }
    return result;
}

std::optional<QString> DesktopEntries::name(const QString& executable) const
{
    if (executable.isEmpty())
        return std::nullopt;
    if (const auto it = m_byPath.constFind(executable); it != m_byPath.constEnd())
        return it.value();
    const QString canonical = QFileInfo(executable).canonicalFilePath();
    // Covers an executable reached through a link; an empty canonical path, for a file that does
    // not exist, is never accepted.
    if (const auto it = m_byPath.constFind(canonical); !canonical.isEmpty() && it != m_byPath.constEnd())
        return it.value();
    // Last resort: two programs of one file name in different folders share the first entry's
    // name.
    if (const auto it = m_byFileName.constFind(QFileInfo(executable).fileName()); it != m_byFileName.constEnd())
        return it.value();
    return std::nullopt;
}
