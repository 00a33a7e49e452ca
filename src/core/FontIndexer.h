#pragma once

#include "core/FontFamily.h"
#include "core/FontRecord.h"
#include "platform/FontDescriptor.h"

#include <QHash>
#include <QList>

#include <functional>
#include <optional>

// Turns the faces the system lists into face records. Keeps nothing between calls.
//
// A build extracts every face on all cores (QtConcurrent over the descriptor indices) with one lock that
// guards only the result slots and the progress counter: it is held for a slot write and an increment,
// never during an extraction or a progress call.
namespace FontIndexer {

struct Progress {
    qint64 done = 0; // faces extracted so far, skipped ones included
    qint64 total = 0; // descriptors in the build
    bool operator==(const Progress& other) const = default;
};

// Called from worker threads, possibly at the same time and not in increasing order of `done`.
using ProgressHandler = std::function<void(Progress)>;

inline constexpr qint64 kProgressInterval = 128;

// Raised whenever extraction changes what a record holds: records stored by another revision are made
// again, never taken over.
inline constexpr int kRevision = 2;

// Records of an earlier build by PostScript name (NFC). A build takes one over, instead of reading its
// face again, when the face's file has the same path, size, modification time and inode as the record
// says.
using StoredRecords = QHash<QString, FontRecord>;

struct BuildResult {
    QList<FontRecord> records;
    // The descriptors the build started from. Skipped faces make it larger than records.size(), so a
    // caller that wants to know later whether the system's fonts changed compares this number with a
    // fresh availableDescriptors(true).size(), never the record count.
    qint64 descriptorCount = 0;
    // Each record's face in its file (FaceLocation::faceIndex), by PostScript name.
    QHash<QString, qint64> faceIndices;
};

QList<FontDescriptor> availableDescriptors(bool removeDuplicates);

// Whether the record's file is still the one it was read from: the same size, modification time and inode
// at its path, links followed (an inode the record does not know matches any). A record without a file
// has nothing to change.
bool isFileUnchanged(const FontRecord& record);
// Whether every record's file is (isFileUnchanged). Stops at the first that is not; stats, reads nothing.
bool areFilesUnchanged(const QList<FontRecord>& records);

// Whether a build over these descriptors would give these records back as they are, told without opening
// a face: each descriptor the indexer does not skip by its name has the record of that name, for the same
// file, unchanged since (isFileUnchanged), and no record is left over. A face that only opening it would
// show to be skipped counts as a change: a build finds out.
bool confirms(const QList<FontDescriptor>& descriptors, const QList<FontRecord>& records);

// Nothing when the face is skipped: no PostScript name or one beginning with ".", a file that cannot be
// examined, a face that cannot be opened or has no units per em. Safe from many threads at once.
// With a stored record of the same PostScript name and file whose size, modification time and inode are
// the file's own, that record, without opening the face.
std::optional<FontRecord> extract(const FontDescriptor& descriptor, const FontRecord* stored = nullptr);

// Every available face (duplicates removed), in descriptor order, skipped faces left out. Progress is
// reported at every multiple of kProgressInterval and at the end, never for an empty list. Blocks the
// calling thread until done.
// Ends early, its result incomplete, once the program quits (WorkPools::isStopping).
QList<FontRecord> buildIndex(const ProgressHandler& onProgress = {});
BuildResult buildIndexWithCount(const ProgressHandler& onProgress = {}, const StoredRecords& stored = {});
// The same over a given descriptor list.
QList<FontRecord> buildIndexFrom(const QList<FontDescriptor>& descriptors, const ProgressHandler& onProgress = {});
BuildResult buildFrom(
    const QList<FontDescriptor>& descriptors, const ProgressHandler& onProgress, const StoredRecords& stored);

} // namespace FontIndexer
