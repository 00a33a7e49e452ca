#include "app/AdobeFontsState.h"

#include "app/LibraryState.h"
#include "platform/Guarded.h"
#include "platform/Settings.h"
#include "platform/Text.h"

#include <algorithm>

namespace {

// Creative Cloud's own font folder; a face read from a file below it never
// counts as another copy.
const QString kCreativeCloudFolderMarker = QStringLiteral("/CoreSync/plugins/livetype/");
// Creative Cloud keeps the copy of font <id> in its cache folder as "." + id +
// "." + extension.
const QString kCachedCopyMarker = QStringLiteral("/.r/.");

QString lastComponent(const QString& path)
{
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

// Family and style as the shadowing check compares them.
QString styleKey(const QString& family, const QString& style)
{
    return Text::nfc(family + QLatin1Char('|') + style);
}

} // namespace

AdobeFontsState::AdobeFontsState(Settings& settings, QThreadPool* utilityPool, const LibraryState& library)
    : m_settings(settings)
    , m_utilityPool(utilityPool)
    , m_library(library)
    , m_adobeLibrary(AdobeFontsLibrary::State::unavailable(tr("Lecture de la bibliothèque Creative Cloud…")))
{
}

void AdobeFontsState::setAdobeLibrary(const AdobeFontsLibrary::State& state)
{
    // The state has no equality: every read is news to the pane.
    m_adobeLibrary = state;
    emit adobeLibraryChanged();
}

QString AdobeFontsState::adobeFontFolder() const
{
    return AdobeFontsLibrary::fontFolder(m_settings);
}

QCoro::Task<> AdobeFontsState::reloadAdobeLibrary()
{
    // The unavailable pane tells the user to name the folder in the settings file, which they edit while
    // the program runs: the folder is read from the file as it is now, not as it was at start.
    m_settings.readFileAgain();
    return Guarded::run(
        this, m_utilityPool, [folder = adobeFontFolder()] { return AdobeFontsLibrary::load(folder); },
        [this](const AdobeFontsLibrary::State& state) { setAdobeLibrary(state); },
        [this](const Guarded::Failure& failure) {
            setAdobeLibrary(AdobeFontsLibrary::State::unavailable(
                tr("Lecture de la bibliothèque Creative Cloud impossible : %1").arg(failure.reason)));
        });
}

qint64 AdobeFontsState::adobeActiveFamilyCount() const
{
    const QList<AdobeFontFamily>& families = m_adobeLibrary.families();
    return std::count_if(
        families.cbegin(), families.cend(), [](const AdobeFontFamily& family) { return family.activeCount() > 0; });
}

QList<AdobeFontEntry> AdobeFontsState::adobeShadowedEntries(const AdobeFontFamily& family) const
{
    const QSet<QString>& indexed = m_library.adobeIndexedIDs();
    QList<AdobeFontEntry> shadowed;
    for (const AdobeFontEntry& entry : family.entries) {
        if (entry.isActiveOnMac && entry.hasLocalFile && !indexed.contains(entry.id)
            && !indexed.contains(Text::nfc(entry.id)))
            shadowed.append(entry);
    }
    return shadowed;
}

const QHash<QString, QStringList>& AdobeFontsState::adobeStyleFiles() const
{
    const qint64 revision = m_library.recordsRevision();
    if (m_adobeStyleFiles && m_adobeStyleFiles->first == revision)
        return m_adobeStyleFiles->second;
    // Built once per record list: the rows ask again each time one scrolls into
    // view.
    QHash<QString, QStringList> files;
    const QString regular = QStringLiteral("Regular");
    for (const FontRecord& record : m_library.allRecords()) {
        if (!record.filePath.contains(kCreativeCloudFolderMarker))
            files[styleKey(record.family, record.style.isEmpty() ? regular : record.style)].append(
                lastComponent(record.filePath));
    }
    m_adobeStyleFiles.emplace(revision, std::move(files));
    return m_adobeStyleFiles->second;
}

QStringList AdobeFontsState::adobeShadowingFiles(const QList<AdobeFontEntry>& entries) const
{
    QSet<QString> keys;
    for (const AdobeFontEntry& entry : entries)
        keys.insert(styleKey(entry.familyName, entry.variationName));
    QStringList names;
    const QHash<QString, QStringList>& files = adobeStyleFiles();
    for (const QString& key : std::as_const(keys))
        names.append(files.value(key));
    std::stable_sort(names.begin(), names.end(), Text::plainLess);
    return names;
}

const QHash<QString, qsizetype>& AdobeFontsState::adobeCachedRecords() const
{
    const qint64 revision = m_library.recordsRevision();
    if (m_adobeCachedRecords && m_adobeCachedRecords->first == revision)
        return m_adobeCachedRecords->second;
    const QList<FontRecord>& records = m_library.allRecords();
    QHash<QString, qsizetype> firstRecord;
    for (qsizetype i = 0; i < records.size(); ++i) {
        const QString& path = records.at(i).filePath;
        for (qsizetype at = path.indexOf(kCachedCopyMarker); at >= 0; at = path.indexOf(kCachedCopyMarker, at + 1)) {
            const qsizetype start = at + kCachedCopyMarker.size();
            const qsizetype dot = path.indexOf(QLatin1Char('.'), start);
            if (dot < 0)
                break;
            if (dot == start)
                continue;
            const QString id = Text::nfc(path.mid(start, dot - start));
            if (!firstRecord.contains(id))
                firstRecord.insert(id, i);
        }
    }
    m_adobeCachedRecords.emplace(revision, std::move(firstRecord));
    return m_adobeCachedRecords->second;
}

std::optional<FontFamily> AdobeFontsState::glyphoraFamily(const AdobeFontFamily& family) const
{
    if (std::optional<FontFamily> named = m_library.familyNamed(family.name))
        return named;
    const QList<FontRecord>& records = m_library.allRecords();

    // The first record, in index order, read from the cached copy of any active
    // font of the family.
    std::optional<qsizetype> first;
    const QHash<QString, qsizetype>& cached = adobeCachedRecords();
    for (const AdobeFontEntry& entry : family.entries) {
        if (!entry.isActiveOnMac)
            continue;
        if (entry.id.contains(QLatin1Char('.'))) {
            // The table keys ids by the text up to the first dot; an id holding one
            // is searched for.
            const QString marker = kCachedCopyMarker + entry.id + QLatin1Char('.');
            const qsizetype end = first.value_or(records.size());
            for (qsizetype i = 0; i < end; ++i) {
                if (records.at(i).filePath.contains(marker)) {
                    first = i;
                    break;
                }
            }
            continue;
        }
        const auto found = cached.constFind(Text::nfc(entry.id));
        if (found != cached.constEnd() && (!first || *found < *first))
            first = *found;
    }
    if (!first)
        return std::nullopt;
    return m_library.familyNamed(records.at(*first).family);
}
