#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

// The names that desktop entries (freedesktop .desktop files) give to installed programs, keyed by the
// program they start: its resolved executable path, and its file name as a fallback. Only application
// entries count; hidden entries are skipped. Of two entries for one program the first folder wins, as
// the freedesktop search order wants.
//
// Reading the folders is disk work: do it off the main thread, once, and keep the result.
class DesktopEntries {
public:
    // The "applications" folders of $XDG_DATA_HOME and $XDG_DATA_DIRS, most important first.
    static QStringList standardFolders();

    // Reads every .desktop file of the folders (and their subfolders). `language` picks the localised
    // name ("fr_FR" reads Name[fr_FR], then Name[fr], then Name).
    static DesktopEntries read(const QStringList& folders, const QString& language);

    // The name of the entry that starts this executable (a path as /proc names it).
    std::optional<QString> name(const QString& executable) const;

    // The program a desktop entry starts: TryExec, else the first word of Exec after an "env" prefix and
    // its assignments, with quotes removed; empty when there is none.
    static QString program(const QString& tryExec, const QString& exec);

private:
    QHash<QString, QString> m_byPath;
    QHash<QString, QString> m_byFileName;
};
