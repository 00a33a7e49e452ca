/*
 * Turns the system's font descriptors into FontRecord entries, one for each face that can be
 * opened. Each entry's metrics, names, script coverage and classification are read from the font
 * itself. buildFrom runs extract over all descriptors in parallel and keeps each result at its
 * descriptor's position, so the output follows the input order. A record stored earlier under the
 * same PostScript name, with an unchanged file, is reused without opening the face. confirms and
 * the file-stamp checks tell a caller whether a stored index still matches the installed fonts
 * without rebuilding it.
 */
#include "core/FontIndexer.h"

#include "core/Classifier.h"
#include "core/FontIndexStore.h"
#include "core/SFNTReader.h"
#include "core/ScriptCoverage.h"
#include "platform/FontFace.h"
#include "platform/FontNames.h"
#include "platform/FontSystem.h"
#include "platform/Text.h"
#include "platform/WorkPools.h"

#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <mutex>
#include <numeric>
#include <vector>

namespace FontIndexer {

QList<FontDescriptor> availableDescriptors(bool removeDuplicates)
{
    return FontSystem::availableDescriptors(removeDuplicates);
}

namespace {

// Faces the indexer leaves out before opening them.
bool isSkippedByName(const FontDescriptor& descriptor)
{
    // extract and confirms both apply this test, so a fresh build and a stored index leave out the
    // same faces.
    return descriptor.postScriptName.isEmpty() || descriptor.postScriptName.startsWith(u'.');
}

bool isSameFile(const FontRecord& record, const QString& path, const FileStamp& file)
{
    return record.filePath == path && record.fileStamp().matches(file);
}

} // namespace

bool isFileUnchanged(const FontRecord& record)
{
    // A record with no file path has nothing to stat and counts as unchanged. A file that can no
    // longer be stat'd counts as changed.
    if (record.filePath.isEmpty())
        return true;
    const std::optional<FileStamp> file = FileStamp::of(record.filePath);
    return file && isSameFile(record, record.filePath, *file);
}

bool areFilesUnchanged(const QList<FontRecord>& records)
{
    return std::all_of(records.cbegin(), records.cend(), isFileUnchanged);
}

bool confirms(const QList<FontDescriptor>& descriptors, const QList<FontRecord>& records)
{
    QHash<QString, const FontRecord*> byName;
    byName.reserve(records.size());
    for (const FontRecord& record : records)
        byName.insert(Text::nfc(record.postScriptName), &record);
    // Two records of one name: no build gives that.
    if (byName.size() != records.size())
        return false;
    qsizetype matched = 0;
    for (const FontDescriptor& descriptor : descriptors) {
        if (isSkippedByName(descriptor))
            continue;
        const auto it = byName.constFind(Text::nfc(descriptor.postScriptName));
        if (it == byName.cend() || (*it)->filePath != descriptor.filePath || !isFileUnchanged(**it))
            return false;
        ++matched;
    }
    // Every counted descriptor must have matched a record. Example: 3 records, but descriptors
    // reach only 2 of them: 2 is not 3, so false.
    return matched == records.size();
}

std::optional<FontRecord> extract(const FontDescriptor& descriptor, const FontRecord* stored)
{
    if (isSkippedByName(descriptor))
        return std::nullopt;

    FontRecord record;
    record.postScriptName = descriptor.postScriptName;
    record.family = descriptor.family.value_or(descriptor.postScriptName);
    record.style = descriptor.style.value_or(QString());
    record.filePath = descriptor.filePath;
    if (!record.filePath.isEmpty()) {
        // Links followed: the attributes are those of the font file itself.
        const std::optional<FileStamp> file = FileStamp::of(record.filePath);
        // A font file that cannot be stat'd gives no record.
        if (!file)
            return std::nullopt;
        record.mtime = file->mtime;
        record.fileSize = file->size;
        record.fileInode = file->inode;
        // Everything else a record holds comes from that file, unchanged since; a record stored before
        // inodes were kept learns its file's.
        if (stored && stored->postScriptName == record.postScriptName && isSameFile(*stored, record.filePath, *file)) {
            FontRecord kept = *stored;
            kept.fileInode = file->inode;
            return kept;
        }
    }
    record.weight = descriptor.weight;
    record.width = descriptor.width;
    record.slant = descriptor.slant;
    record.symbolicTraits = descriptor.symbolicTraits;

    const std::optional<FontFace> face = FontFace::open(descriptor.location);
    // A zero units-per-em would divide by zero in the ratios below, so such a face gives no
    // record.
    if (!face || face->unitsPerEm() == 0)
        return std::nullopt;
    const double unitsPerEm = face->unitsPerEm();

    const SFNTReader::OS2Info os2 = SFNTReader::readOS2(face->handle());
    record.scriptMask = ScriptCoverage::mask(face->handle());
    record.isVariable = descriptor.variationAxes.has_value();
    // A slant above 0.02 counts as italic even without the italic trait.
    record.isItalic = (record.symbolicTraits & SymbolicTraits::italic) || record.slant > 0.02;
    record.isMonospace = (record.symbolicTraits & SymbolicTraits::monospace) || os2.isPanoseMonospaced;
    record.glyphCount = face->glyphCount();
    record.classification = Classifier::classify(
        face->handle(), record.family, record.symbolicTraits, os2, record.glyphCount, record.scriptMask);
    // Fractions of the em: what a 1000-point font measures, divided by 1000.
    record.xHeightRatio = face->xHeight() / unitsPerEm;
    record.capHeightRatio = face->capHeight() / unitsPerEm;
    record.version = face->name(FontNames::version);
    record.foundry = face->name(FontNames::manufacturer);
    record.designer = face->name(FontNames::designer);
    record.licenseURL = face->name(FontNames::licenseURL);
    record.copyrightNotice = face->name(FontNames::copyright);
    record.isColor = (record.symbolicTraits & SymbolicTraits::colorGlyphs) != 0;
    record.fsType = os2.fsType;
    return record;
}

BuildResult buildFrom(
    const QList<FontDescriptor>& descriptors, const ProgressHandler& onProgress, const StoredRecords& stored)
{
    BuildResult result;
    const qint64 total = descriptors.size();
    result.descriptorCount = total;
    // With no descriptors, the result holds no records and a count of 0.
    if (total < 1)
        return result;

    std::mutex lock;
    // A slot stays empty for a face that was skipped, failed or never reached after a stop, so
    // descriptorCount can exceed the number of records.
    std::vector<std::optional<FontRecord>> results(static_cast<size_t>(total));
    qint64 done = 0;

    std::vector<qint64> indices(static_cast<size_t>(total));
    // blockingMap needs a sequence to map over, so the positions 0..total-1 are mapped and each
    // one picks its own descriptor and slot.
    std::iota(indices.begin(), indices.end(), 0);
    QtConcurrent::blockingMap(indices, [&](qint64 i) {
        if (WorkPools::isStopping())
            return;
        const FontDescriptor& descriptor = descriptors.at(i);
        const FontRecord* earlier = nullptr;
        if (!stored.isEmpty()) {
            // The stored records are looked up by the NFC form of the PostScript name.
            const auto it = stored.constFind(Text::nfc(descriptor.postScriptName));
            if (it != stored.constEnd())
                earlier = &*it;
        }
        std::optional<FontRecord> record = extract(descriptor, earlier);
        qint64 reached = 0;
        {
            std::lock_guard guard(lock);
            results[static_cast<size_t>(i)] = std::move(record);
            reached = ++done;
        }
        // The count is taken under the lock, but the handler runs on a pool thread outside it.
        // Were the interval 50, 120 faces would report at 50, 100 and 120.
        if (onProgress && (reached % kProgressInterval == 0 || reached == total))
            onProgress(Progress { reached, total });
    });

    result.records.reserve(total);
    for (size_t i = 0; i < results.size(); ++i) {
        if (!results[i])
            continue;
        // When two records share a PostScript name, the later descriptor's face index replaces the
        // earlier one.
        result.faceIndices.insert(results[i]->postScriptName, descriptors.at(qsizetype(i)).location.faceIndex);
        result.records.append(std::move(*results[i]));
    }
    return result;
}

QList<FontRecord> buildIndexFrom(const QList<FontDescriptor>& descriptors, const ProgressHandler& onProgress)
{
    // No stored records are given, so every face is opened afresh.
    return buildFrom(descriptors, onProgress, {}).records;
}

BuildResult buildIndexWithCount(const ProgressHandler& onProgress, const StoredRecords& stored)
{
    // The descriptors are asked for with duplicates removed.
    return buildFrom(availableDescriptors(true), onProgress, stored);
}

QList<FontRecord> buildIndex(const ProgressHandler& onProgress)
{
    return buildIndexWithCount(onProgress).records;
}

} // namespace FontIndexer
