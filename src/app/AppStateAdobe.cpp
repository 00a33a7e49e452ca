#include "app/AppState.h"

#include "app/LibraryState.h"

#include "platform/Text.h"

#include <QCoro/QCoroFuture>

#include <QPointer>
#include <QtConcurrent>

#include <algorithm>

namespace {

// Creative Cloud's own font folder; a face read from a file below it never counts as another copy.
const QString kCreativeCloudFolderMarker = QStringLiteral("/CoreSync/plugins/livetype/");
// Creative Cloud keeps the copy of font <id> in its cache folder as "." + id + "." + extension.
const QString kCachedCopyMarker = QStringLiteral("/.r/.");

QString fileName(const QString& path)
{
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

// Family and style as the shadowing check compares them.
QString styleKey(const QString& family, const QString& style)
{
    return Text::nfc(family + QLatin1Char('|') + style);
}

} // namespace

void AppState::setAdobeLibrary(const AdobeFontsLibrary::State& state)
{
    // The state has no equality: every read is news to the pane.
    m_adobeLibrary = state;
    emit adobeLibraryChanged();
}

QString AppState::adobeFontFolder() const
{
    return AdobeFontsLibrary::fontFolder(*m_settings);
}

QCoro::Task<> AppState::reloadAdobeLibrary()
{
    const QString folder = adobeFontFolder();
    QPointer<AppState> self(this);
    QFuture<AdobeFontsLibrary::State> loading
        = QtConcurrent::run(m_utilityPool, [folder] { return AdobeFontsLibrary::load(folder); });
    const AdobeFontsLibrary::State state = co_await loading;
    if (!self)
        co_return;
    setAdobeLibrary(state);
}

qint64 AppState::adobeActiveFamilyCount() const
{
    const QList<AdobeFontFamily>& families = m_adobeLibrary.families();
    return std::count_if(
        families.cbegin(), families.cend(), [](const AdobeFontFamily& family) { return family.activeCount() > 0; });
}

QList<AdobeFontEntry> AppState::adobeShadowedEntries(const AdobeFontFamily& family) const
{
    QList<AdobeFontEntry> shadowed;
    for (const AdobeFontEntry& entry : family.entries) {
        if (entry.isActiveOnMac && entry.hasLocalFile && !library().adobeIndexedIDs().contains(entry.id)
            && !library().adobeIndexedIDs().contains(Text::nfc(entry.id)))
            shadowed.append(entry);
    }
    return shadowed;
}

const QHash<QString, QStringList>& AppState::adobeStyleFiles() const
{
    if (m_adobeStyleFiles)
        return *m_adobeStyleFiles;
    // Built once per record list: the rows ask again each time one scrolls into view.
    QHash<QString, QStringList> files;
    const QString regular = QStringLiteral("Regular");
    for (const FontRecord& record : library().allRecords()) {
        if (!record.filePath.contains(kCreativeCloudFolderMarker))
            files[styleKey(record.family, record.style.isEmpty() ? regular : record.style)].append(
                fileName(record.filePath));
    }
    m_adobeStyleFiles = std::move(files);
    return *m_adobeStyleFiles;
}

QStringList AppState::adobeShadowingFiles(const QList<AdobeFontEntry>& entries) const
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

const QHash<QString, qsizetype>& AppState::adobeCachedRecords() const
{
    if (m_adobeCachedRecords)
        return *m_adobeCachedRecords;
    QHash<QString, qsizetype> firstRecord;
    for (qsizetype i = 0; i < library().allRecords().size(); ++i) {
        const QString& path = library().allRecords().at(i).filePath;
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
    m_adobeCachedRecords = std::move(firstRecord);
    return *m_adobeCachedRecords;
}

std::optional<FontFamily> AppState::glyphoraFamily(const AdobeFontFamily& family) const
{
    const auto named = library().familyByName().constFind(Text::nfc(family.name));
    if (named != library().familyByName().constEnd())
        return *named;

    // The first record, in index order, read from the cached copy of any active font of the family.
    std::optional<qsizetype> first;
    const QHash<QString, qsizetype>& cached = adobeCachedRecords();
    for (const AdobeFontEntry& entry : family.entries) {
        if (!entry.isActiveOnMac)
            continue;
        if (entry.id.contains(QLatin1Char('.'))) {
            // The table keys ids by the text up to the first dot; an id holding one is searched for.
            const QString marker = kCachedCopyMarker + entry.id + QLatin1Char('.');
            const qsizetype end = first.value_or(library().allRecords().size());
            for (qsizetype i = 0; i < end; ++i) {
                if (library().allRecords().at(i).filePath.contains(marker)) {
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
    const auto library = m_library->familyByName().constFind(Text::nfc(m_library->allRecords().at(*first).family));
    if (library == m_library->familyByName().constEnd())
        return std::nullopt;
    return *library;
}

void AppState::stepAdobe(int delta)
{
    struct Pair {
        QString adobeName;
        FontFamily library;
    };
    QList<Pair> pairs;
    for (const AdobeFontFamily& family : std::as_const(m_adobeArrowFamilies)) {
        if (std::optional<FontFamily> library = glyphoraFamily(family))
            pairs.append({ family.name, std::move(*library) });
    }
    if (pairs.isEmpty())
        return;
    std::optional<qsizetype> current;
    if (m_selectedFamily) {
        for (qsizetype i = 0; i < pairs.size(); ++i) {
            if (Text::canonicallyEqual(pairs.at(i).library.name, *m_selectedFamily)) {
                current = i;
                break;
            }
        }
    }
    // A copy: the setters below tell the views, which may publish a new list.
    const Pair pair = pairs.at(index(current, delta, pairs.size()));
    setSelectedFamily(pair.library.name);
    setSelectedFace(pair.library.representative().postScriptName);
    // The Adobe list knows its rows by their Adobe names; the raised step makes reaching the same row
    // again a change the list still follows.
    setKeyboardFocus(KeyboardFocus { pair.adobeName, (m_keyboardFocus ? m_keyboardFocus->step : 0) + 1 });
    applyShuffled(pair.library.representative());
}
