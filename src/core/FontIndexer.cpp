#include "core/FontIndexer.h"

#include "core/Classifier.h"
#include "core/SFNTReader.h"
#include "core/ScriptCoverage.h"
#include "platform/FontFace.h"
#include "platform/FontNames.h"
#include "platform/FontSystem.h"

#include <QFile>
#include <QtConcurrent/QtConcurrentMap>

#include <sys/stat.h>

#include <mutex>
#include <numeric>
#include <vector>

namespace FontIndexer {

QList<FontDescriptor> availableDescriptors(bool removeDuplicates)
{
    return FontSystem::availableDescriptors(removeDuplicates);
}

std::optional<FontRecord> extract(const FontDescriptor& descriptor)
{
    if (descriptor.postScriptName.isEmpty() || descriptor.postScriptName.startsWith(u'.'))
        return std::nullopt;

    FontRecord record;
    record.postScriptName = descriptor.postScriptName;
    record.family = descriptor.family.value_or(descriptor.postScriptName);
    record.style = descriptor.style.value_or(QString());
    record.filePath = descriptor.filePath;
    if (!record.filePath.isEmpty()) {
        // stat follows links: the attributes are those of the font file itself.
        struct stat status {};
        if (::stat(QFile::encodeName(record.filePath).constData(), &status) != 0)
            return std::nullopt;
        record.mtime = double(status.st_mtim.tv_sec) + double(status.st_mtim.tv_nsec) / 1e9;
        record.fileSize = qint64(status.st_size);
    }
    record.weight = descriptor.weight;
    record.width = descriptor.width;
    record.slant = descriptor.slant;
    record.symbolicTraits = descriptor.symbolicTraits;

    const std::optional<FontFace> face = FontFace::open(descriptor.location);
    if (!face || face->unitsPerEm() == 0)
        return std::nullopt;
    const double unitsPerEm = face->unitsPerEm();

    const SFNTReader::OS2Info os2 = SFNTReader::readOS2(face->handle());
    record.scriptMask = ScriptCoverage::mask(face->handle());
    record.isVariable = descriptor.variationAxes.has_value();
    record.isItalic = (record.symbolicTraits & SymbolicTraits::italic) || record.slant > 0.02;
    record.isMonospace = (record.symbolicTraits & SymbolicTraits::monospace) || os2.isPanoseMonospaced;
    record.glyphCount = face->glyphCount();
    record.classification = Classifier::classify(face->handle(), record.family, record.symbolicTraits, os2,
                                                 record.glyphCount, record.scriptMask);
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

QList<FontRecord> buildIndexFrom(const QList<FontDescriptor>& descriptors, const ProgressHandler& onProgress)
{
    const qint64 total = descriptors.size();
    if (total < 1)
        return {};

    std::mutex lock;
    std::vector<std::optional<FontRecord>> results(static_cast<size_t>(total));
    qint64 done = 0;

    std::vector<qint64> indices(static_cast<size_t>(total));
    std::iota(indices.begin(), indices.end(), 0);
    QtConcurrent::blockingMap(indices, [&](qint64 i) {
        std::optional<FontRecord> record = extract(descriptors.at(i));
        qint64 reached = 0;
        {
            std::lock_guard guard(lock);
            results[static_cast<size_t>(i)] = std::move(record);
            reached = ++done;
        }
        if (onProgress && (reached % kProgressInterval == 0 || reached == total))
            onProgress(Progress{reached, total});
    });

    QList<FontRecord> records;
    records.reserve(total);
    for (std::optional<FontRecord>& result : results) {
        if (result)
            records.append(std::move(*result));
    }
    return records;
}

BuildResult buildIndexWithCount(const ProgressHandler& onProgress)
{
    const QList<FontDescriptor> descriptors = availableDescriptors(true);
    return BuildResult{buildIndexFrom(descriptors, onProgress), descriptors.size()};
}

QList<FontRecord> buildIndex(const ProgressHandler& onProgress) { return buildIndexWithCount(onProgress).records; }

}  // namespace FontIndexer
