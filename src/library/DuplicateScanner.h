#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <functional>
#include <optional>

// Finds trouble among the font files themselves, read straight from the font folders rather than the
// index: different files carrying one PostScript name (the system shows only one of them), files that
// are byte for byte identical, and several versions of one face side by side. Stateless operations; the
// scan only reads, it never moves, changes or deletes a file.
//
// A file counts once per device and inode, whatever link or hard link leads to it: a link to a file that
// is scanned anyway is not a second copy, and removing it would free nothing. Folders reached through a
// symbolic link are not entered, and the folder of activation links (fonts/Glyphora) is skipped, so an
// activated font never shows up as a conflict with itself.
//
// Reading and hashing run on the user-initiated pool, the calling thread taking part (one FreeType
// library per thread). Files are handed out in listing order under one lock, which also sends the
// progress texts, so the texts come in the designed order and each before the file it names; results
// are gathered in listing order, so groups, their entries and the progress values do not depend on
// how the threads interleave.
namespace DuplicateScanner {

// One font file as the scan read it.
struct FileEntry {
    QString path; // absolute, as listed
    qint64 size = 0; // bytes of the file the path leads to; 0 when unknown (never compared for identity)
    QStringList postScriptNames; // of every face, in face order; never empty
    QString family; // of the first face; the file name when it has none
    QString style; // of the first face; empty when it has none
    std::optional<QString> version; // name ID 5 of the first face, exactly as stored

    bool operator==(const FileEntry& other) const = default;
};

struct Group {
    enum class Kind { psNameConflict = 0, identical = 1, versionDrift = 2 };

    QUuid id; // fresh for every group of every scan
    Kind kind = Kind::psNameConflict;
    // The PostScript name; the first 12 hex digits of the SHA-256; or family, one blank, style.
    QString key;
    QList<FileEntry> entries; // at least two, each file once; the first is the one to keep

    // The bytes freed by keeping only the first entry, this group alone; a report shares a file met in
    // several groups among them (Report::reclaimableByGroup).
    qint64 reclaimable() const;

    // psNameConflict, identical, versionDrift.
    static const QList<Kind>& allKinds();
    static std::optional<Kind> kindFromRawValue(int rawValue);
    static int rawValue(Kind kind) { return static_cast<int>(kind); }
    // Higher first when shown: conflicts 2, version drift 1, identical files 0.
    static int severity(Kind kind);
    // In the interface language, looked up at each call.
    static QString label(Kind kind);
    static QString explanation(Kind kind);
};

struct Report {
    QList<Group> groups; // conflicts, then identical files, then version drift; each kind by key
    QStringList broken; // listed font files that cannot be read as fonts, in listing order
    int scannedFiles = 0; // every listed font file, readable or not

    // The groups of one kind, most reclaimable first (by their share); equal ones keep their order.
    QList<Group> groupsOf(Group::Kind kind) const;
    // What each group frees, by group id, with each file that could go counted once in the whole report:
    // two copies of a one-face font are both an identical group and a PostScript-name conflict, and
    // removing the second copy frees its bytes once. A file met in several groups counts in the first
    // that claims it, identical groups first (the copy goes without losing anything), then conflicts,
    // then version drift, each kind in report order. The shares add up to totalReclaimable.
    QHash<QUuid, qint64> reclaimableByGroup() const;
    // The bytes of every file that could go (any entry but a group's first), each file once.
    qint64 totalReclaimable() const;
};

// Called on the scanning threads, never at the same time, in the order of the texts.
using ProgressCallback = std::function<void(const QString& text)>;

// The user's fonts folder and its legacy twin, the local fonts folder (/usr/share/fonts is the system's
// own and not searched), the managed library and the Google Fonts install folder, keeping those that
// exist now: computed again for each scan, so a folder made since the last one (the first Google Fonts
// install, a fonts folder) is searched. The managed library and the Google Fonts install folder are
// created on the way.
QStringList searchPaths();

// Nothing when the file is no font FreeType can read or none of its faces has a PostScript name.
std::optional<FileEntry> read(const QString& path);

// The regular files with a font extension (any case) under the folders, in order: each folder walked
// depth first in file-name order, hidden entries skipped, linked folders and the activation link folder
// not entered, each file once per device and inode. A link whose target is missing is listed (it cannot
// be read); sockets, pipes and devices are not.
QStringList listFontFiles(const QStringList& folders);

// The hashing stage: the SHA-256 of each file, in the order given; nothing for a file that cannot be
// read. `beforeHash` is called with the ordinal (from 1) of each file about to be hashed, under the
// lock that hands the files out, so in increasing order.
QList<std::optional<QString>> hashFiles(
    const QStringList& paths, const std::function<void(int ordinal)>& beforeHash = {});

Report scan(const ProgressCallback& onProgress = {});
Report scan(const QStringList& folders, const ProgressCallback& onProgress = {});

} // namespace DuplicateScanner
