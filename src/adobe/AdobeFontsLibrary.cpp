#include "adobe/AdobeFontsLibrary.h"

#include "adobe/FontListScanner.h"
#include "platform/FileDescriptor.h"
#include "platform/Paths.h"
#include "platform/Settings.h"
#include "platform/SystemError.h"
#include "platform/Text.h"
#include "platform/WebAddresses.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QSet>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <new>
#include <system_error>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct ListFile {
    bool missing = false;
    std::optional<QString> error; // the description that goes between the brackets
    QByteArray bytes;
};

QString tooLargeDescription()
{
    return QCoreApplication::translate("AdobeFontsLibrary", "fichier de plus de 64 Mo");
}

QString notRegularDescription()
{
    return QCoreApplication::translate("AdobeFontsLibrary", "pas un fichier ordinaire");
}

// The whole list, read only when it is a regular file within the size limit. The type is checked before
// the file is opened (opening a FIFO waits for a writer, opening a device can act on it) and again on the
// opened descriptor, in case the path was replaced in between; the size is checked against what is
// actually read, in case the file grows.
ListFile readList(const QString& path)
{
    ListFile result;
    const QByteArray native = QFile::encodeName(path);
    struct stat info { };
    if (::stat(native.constData(), &info) != 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            result.missing = true;
        else
            result.error = systemErrorText(errno);
        return result;
    }
    if (!S_ISREG(info.st_mode)) {
        result.error = notRegularDescription();
        return result;
    }
    if (info.st_size > AdobeFontsLibrary::kMaximumListSize) {
        result.error = tooLargeDescription();
        return result;
    }
    const FileDescriptor fd(::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (fd.get() < 0) {
        result.error = systemErrorText(errno);
        return result;
    }
    if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
        result.error = notRegularDescription();
        return result;
    }

    constexpr qint64 kLimit = AdobeFontsLibrary::kMaximumListSize;
    QByteArray bytes;
    bytes.resize(std::min<qint64>(std::max<qint64>(info.st_size, 0), kLimit) + 1);
    qint64 total = 0;
    for (;;) {
        if (total == bytes.size()) {
            if (total > kLimit) {
                result.error = tooLargeDescription();
                return result;
            }
            bytes.resize(std::min<qint64>(bytes.size() * 2, kLimit + 1));
        }
        const ssize_t got = ::read(fd.get(), bytes.data() + total, static_cast<size_t>(bytes.size() - total));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            result.error = systemErrorText(errno);
            return result;
        }
        if (got == 0)
            break;
        total += got;
    }
    if (total > kLimit) {
        result.error = tooLargeDescription();
        return result;
    }
    bytes.truncate(total);
    result.bytes = std::move(bytes);
    return result;
}

// The names of the cache folder's entries; none when it cannot be listed. Names only: nothing is
// opened or examined.
QSet<QString> cacheIDs(const QString& folder)
{
    QSet<QString> ids;
    DIR* dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir)
        return ids;
    while (const dirent* entry = ::readdir(dir)) {
        if (const std::optional<QString> id = AdobeFontsLibrary::cacheID(QFile::decodeName(entry->d_name)))
            ids.insert(*id);
    }
    ::closedir(dir);
    return ids;
}

// Names and addresses repeat from font to font of a family: equal texts share one copy, and an address
// is parsed once.
class Repeats {
public:
    QString familyName(const QString& value) { return text(value, m_lastFamilyName); }
    QString variationName(const QString& value) { return text(value, m_lastVariationName); }

    std::optional<QUrl> url(const QString& address)
    {
        if (address.isEmpty())
            return std::nullopt;
        if (address == m_lastAddress)
            return m_lastURL;
        auto found = m_urls.constFind(address);
        if (found == m_urls.constEnd()) {
            const QUrl url(address);
            found = m_urls.insert(address, url.isValid() ? std::optional<QUrl>(url) : std::nullopt);
        }
        m_lastAddress = address;
        m_lastURL = *found;
        return *found;
    }

private:
    // `last` is the previous answer for the same field: the fonts of a family mostly come one after
    // another, and a repeat then costs one comparison.
    QString text(const QString& value, QString& last)
    {
        if (value == last)
            return last;
        const auto found = m_texts.constFind(value);
        if (found != m_texts.constEnd())
            return last = *found;
        m_texts.insert(value);
        return last = value;
    }

    QSet<QString> m_texts;
    QString m_lastFamilyName;
    QString m_lastVariationName;
    QString m_lastAddress;
    std::optional<QUrl> m_lastURL;
    QHash<QString, std::optional<QUrl>> m_urls;
};

// A name cut to the bound, never inside a surrogate pair, marked as cut.
QString boundedName(const QString& name)
{
    if (name.size() <= AdobeFontsLibrary::kMaximumNameLength)
        return name;
    qsizetype length = AdobeFontsLibrary::kMaximumNameLength;
    if (name.at(length - 1).isHighSurrogate())
        --length;
    return name.left(length) + QChar(0x2026);
}

std::optional<AdobeFontEntry> entryOf(
    const FontListScanner::Values& values, Repeats& repeats, const QSet<QString>& cacheIDs)
{
    AdobeFontEntry entry;
    entry.id = values[FontListScanner::id];
    if (entry.id.isEmpty() || entry.id.size() > AdobeFontsLibrary::kMaximumIDLength)
        return std::nullopt;
    // An expired font is dropped whatever else it says.
    if (!values[FontListScanner::expiredAt].isEmpty())
        return std::nullopt;
    const QString& address = values[FontListScanner::familyURL];
    if (address.size() <= AdobeFontsLibrary::kMaximumAddressLength)
        entry.familyURL = repeats.url(address);
    entry.familyName = values[FontListScanner::familyName];
    if (entry.familyName.isEmpty())
        entry.familyName = values[FontListScanner::fullName];
    if (entry.familyName.isEmpty()) {
        if (!entry.familyURL)
            return std::nullopt;
        entry.familyName = AdobeFontsLibrary::familyNameFromURL(*entry.familyURL);
        if (entry.familyName.isEmpty())
            return std::nullopt;
    }
    // Cut before anything keys, folds or sorts them.
    entry.familyName = repeats.familyName(boundedName(entry.familyName));
    entry.variationName = repeats.variationName(boundedName(values[FontListScanner::variationName]));
    entry.isActiveOnMac = values[FontListScanner::installState] == QLatin1String("OS");
    entry.hasLocalFile = cacheIDs.contains(entry.id);
    return entry;
}

// Groups the entries as they come, in order of first appearance, so that names the sort deems equal
// keep a fixed order and no second list of the entries is ever held. Names are keyed by their canonical
// form, worked out once per spelling.
class Families {
public:
    void add(AdobeFontEntry&& entry)
    {
        if (m_lastGroup >= 0 && entry.familyName == m_lastSpelling) {
            m_families[m_lastGroup].entries.append(std::move(entry));
            return;
        }
        auto spelling = m_groupOfSpelling.constFind(entry.familyName);
        if (spelling == m_groupOfSpelling.constEnd()) {
            const QString key = Text::nfc(entry.familyName);
            auto found = m_groupOf.constFind(key);
            if (found == m_groupOf.constEnd()) {
                found = m_groupOf.insert(key, m_families.size());
                m_families.append(AdobeFontFamily { entry.familyName, {} });
            }
            spelling = m_groupOfSpelling.insert(entry.familyName, *found);
        }
        m_lastSpelling = entry.familyName;
        m_lastGroup = *spelling;
        m_families[*spelling].entries.append(std::move(entry));
    }

    bool isEmpty() const { return m_families.isEmpty(); }

    QList<AdobeFontFamily> sorted()
    {
        m_groupOf.clear();
        m_groupOfSpelling.clear();
        std::stable_sort(m_families.begin(), m_families.end(), [](const AdobeFontFamily& a, const AdobeFontFamily& b) {
            return Text::localizedCompare(a.name, b.name) < 0;
        });
        return std::move(m_families);
    }

private:
    QList<AdobeFontFamily> m_families;
    QHash<QString, qsizetype> m_groupOf;
    QHash<QString, qsizetype> m_groupOfSpelling;
    QString m_lastSpelling;
    qsizetype m_lastGroup = -1;
};

} // namespace

AdobeFontsLibrary::State AdobeFontsLibrary::State::unavailable(const QString& message, const QString& listPath)
{
    State state;
    state.m_kind = Kind::unavailable;
    state.m_message = message;
    state.m_listPath = listPath;
    return state;
}

AdobeFontsLibrary::State AdobeFontsLibrary::State::loaded(
    const QList<AdobeFontFamily>& families, const QString& listPath)
{
    State state;
    state.m_kind = Kind::loaded;
    state.m_families = families;
    state.m_listPath = listPath;
    return state;
}

QString AdobeFontsLibrary::defaultFontFolder()
{
    return Paths::dataHome() + QStringLiteral("/Adobe/CoreSync/plugins/livetype");
}

QString AdobeFontsLibrary::fontFolder(const Settings& settings)
{
    const std::optional<QString> chosen = settings.string(QLatin1String(kFolderSettingKey));
    if (chosen && !chosen->isEmpty())
        return QDir::cleanPath(*chosen);
    return defaultFontFolder();
}

QString AdobeFontsLibrary::entitlementsPath(const QString& fontFolder)
{
    return fontFolder + QStringLiteral("/.c/entitlements.xml");
}

QString AdobeFontsLibrary::cacheFolder(const QString& fontFolder)
{
    return fontFolder + QStringLiteral("/.r");
}

AdobeFontsLibrary::State AdobeFontsLibrary::load(const QString& fontFolder)
{
    const QString listPath = entitlementsPath(fontFolder);
    const auto unreadable = [&listPath](const QString& description) {
        return State::unavailable(tr("La liste de Creative Cloud est illisible (%1). Une mise à jour de Creative "
                                     "Cloud en a peut-être changé le format.")
                                      .arg(description),
            listPath);
    };
    const auto noFonts = [&listPath] {
        return State::unavailable(
            tr("La liste de Creative Cloud ne contient aucune police reconnue. Son format a peut-être changé."),
            listPath);
    };

    ListFile file = readList(listPath);
    // The settings file named is the one the program reads, wherever XDG_CONFIG_HOME puts it.
    if (file.missing)
        return State::unavailable(
            tr("Aucune bibliothèque Adobe Fonts trouvée. Creative Cloud ne fonctionne pas sous Linux : copiez le "
               "dossier « livetype » d'un ordinateur où il synchronise vos polices, puis indiquez son chemin dans "
               "le réglage « adobeFontsFolder » (fichier %1).")
                .arg(Paths::displayPath(Settings::defaultFilePath())),
            listPath);
    if (file.error)
        return unreadable(*file.error);

    Families families;
    try {
        const QSet<QString> ids = cacheIDs(cacheFolder(fontFolder));
        Repeats repeats;
        const FontListScanner::Result scanned
            = FontListScanner::scan(file.bytes, [&](const FontListScanner::Values& values) {
                  if (std::optional<AdobeFontEntry> entry = entryOf(values, repeats, ids))
                      families.add(std::move(*entry));
              });
        if (scanned.error)
            return unreadable(*scanned.error);
        if (scanned.fontCount == 0)
            return noFonts();
    } catch (const std::bad_alloc&) {
        return noFonts();
    }
    if (families.isEmpty())
        return State::unavailable(tr("La liste de Creative Cloud ne contient aucune police exploitable."), listPath);
    return State::loaded(families.sorted(), listPath);
}

std::optional<QUrl> AdobeFontsLibrary::searchURL(const QString& text)
{
    QUrl url = WebAddresses::adobeFontsSite();
    if (!url.isValid())
        return std::nullopt;
    // Every character outside the unreserved set is percent-encoded, "+" and "&" included.
    url = WebAddresses::withQuery(
        WebAddresses::resolved(url, QStringLiteral("/search")), { { QStringLiteral("query"), text } });
    if (!url.isValid())
        return std::nullopt;
    return url;
}

std::optional<QString> AdobeFontsLibrary::cacheID(const QString& entryName)
{
    if (!entryName.startsWith(QLatin1Char('.')))
        return std::nullopt;
    const QStringList pieces = entryName.mid(1).split(QLatin1Char('.'), Qt::SkipEmptyParts);
    if (pieces.isEmpty())
        return std::nullopt;
    return pieces.first();
}

QString AdobeFontsLibrary::familyNameFromURL(const QUrl& url)
{
    QString path = url.path(QUrl::FullyDecoded);
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    const QString component = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    QStringList words;
    for (const QString& piece : component.split(QLatin1Char('-'), Qt::SkipEmptyParts)) {
        // The first character as the reader sees it, accents included, takes its full upper case ("ß" → "SS").
        QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, piece);
        const qsizetype first = std::max<qsizetype>(1, graphemes.toNextBoundary());
        words.append(piece.left(first).toUpper() + piece.mid(first));
    }
    return words.join(QLatin1Char(' '));
}
