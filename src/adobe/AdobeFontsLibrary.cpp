#include "adobe/AdobeFontsLibrary.h"

#include "platform/Paths.h"
#include "platform/Settings.h"
#include "platform/Text.h"
#include "platform/WebAddresses.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QSet>
#include <QTextBoundaryFinder>

#include <pugixml.hpp>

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

// The elements read for each font, in the order their lookups are listed.
enum Field {
    idField,
    expiredAtField,
    familyURLField,
    familyNameField,
    fullNameField,
    variationNameField,
    installStateField,
    fieldCount
};
constexpr std::array<const char*, fieldCount> kFieldNames
    = { "id", "expiredAt", "familyURL", "familyName", "fullName", "variationName", "installState" };
constexpr auto kFontElement = "font";

// A looked-up element and, when more than one font found it (fonts nested in fonts share matches), its
// place among the shared ones.
struct Match {
    pugi::xml_node element;
    qint32 sharedSlot = -1;
};
constexpr qint32 kNoMatch = -1;
// Per font, per looked-up name: the index of its match, or kNoMatch.
using Lookups = std::array<qint32, fieldCount>;
struct FontLookups {
    std::vector<Lookups> fonts; // in document order
    std::vector<Match> matches;
    qint32 sharedCount = 0;
};

QString systemError(int code)
{
    return QString::fromStdString(std::generic_category().message(code));
}

// Closes a descriptor when it goes out of scope.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd)
        : m_fd(fd)
    {
    }
    ~FileDescriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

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
            result.error = systemError(errno);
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
        result.error = systemError(errno);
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
            result.error = systemError(errno);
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

// For every element named "font", in document order, the first descendant element of each looked-up
// name, as the XPath ".//name" relative to that font finds it. One pass over the document, with no
// recursion: asking ".//name" of each font instead walks the font's whole subtree per question, which
// turns fonts nested in fonts quadratic (a million nested fonts would take days).
//
// The pass keeps the fonts it is inside and, per name, those of them still waiting for a match. An
// element of a looked-up name is the first match, in document order, for every font waiting for it, all
// of which are its ancestors. Fonts close in the reverse order they opened, so a closing font is the
// last of each waiting list it is still in.
FontLookups lookUpFonts(const pugi::xml_document& document)
{
    FontLookups result;
    std::vector<Lookups>& fonts = result.fonts;
    std::vector<std::pair<pugi::xml_node, size_t>> openFonts; // element and index in `fonts`
    std::array<std::vector<size_t>, fieldCount> waiting;
    Lookups none;
    none.fill(kNoMatch);

    auto visit = [&](const pugi::xml_node& node) {
        if (node.type() != pugi::node_element)
            return;
        const char* name = node.name();
        for (int field = 0; field < fieldCount; ++field) {
            if (std::strcmp(name, kFieldNames[field]) != 0)
                continue;
            if (!waiting[field].empty()) {
                const auto match = static_cast<qint32>(result.matches.size());
                const qint32 slot = waiting[field].size() > 1 ? result.sharedCount++ : -1;
                result.matches.push_back({ node, slot });
                for (size_t font : waiting[field])
                    fonts[font][field] = match;
                waiting[field].clear();
            }
            break;
        }
        if (std::strcmp(name, kFontElement) == 0) {
            fonts.push_back(none);
            openFonts.emplace_back(node, fonts.size() - 1);
            for (std::vector<size_t>& list : waiting)
                list.push_back(fonts.size() - 1);
        }
    };
    auto leave = [&](const pugi::xml_node& node) {
        if (openFonts.empty() || openFonts.back().first != node)
            return;
        const size_t closing = openFonts.back().second;
        openFonts.pop_back();
        for (std::vector<size_t>& list : waiting) {
            if (!list.empty() && list.back() == closing)
                list.pop_back();
        }
    };

    const pugi::xml_node root = document;
    pugi::xml_node node = root.first_child();
    while (node) {
        visit(node);
        if (const pugi::xml_node child = node.first_child()) {
            node = child;
            continue;
        }
        while (node) {
            leave(node);
            if (const pugi::xml_node next = node.next_sibling()) {
                node = next;
                break;
            }
            node = node.parent();
            if (node == root)
                node = pugi::xml_node();
        }
    }
    return result;
}

// The XPath string value of a matched element: all the text it contains, nested elements included, in
// document order; then trimmed. Bytes that are not UTF-8 become U+FFFD.
class TextValues {
public:
    explicit TextValues(const FontLookups& lookups)
        : m_matches(lookups.matches)
        , m_shared(static_cast<size_t>(lookups.sharedCount))
    {
    }

    QString of(qint32 match)
    {
        if (match == kNoMatch)
            return {};
        const Match& found = m_matches[static_cast<size_t>(match)];
        if (found.sharedSlot < 0)
            return stringValue(found.element);
        // Gathered once for all the nested fonts that share it.
        std::optional<QString>& shared = m_shared[static_cast<size_t>(found.sharedSlot)];
        if (!shared)
            shared = stringValue(found.element);
        return *shared;
    }

private:
    static QString stringValue(const pugi::xml_node& element)
    {
        // The usual case: one run of text.
        const pugi::xml_node first = element.first_child();
        if (!first)
            return {};
        if (!first.next_sibling() && (first.type() == pugi::node_pcdata || first.type() == pugi::node_cdata))
            return Text::trimmed(QString::fromUtf8(first.value()));

        QByteArray text;
        pugi::xml_node node = first;
        while (node) {
            if (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata)
                text.append(node.value());
            if (const pugi::xml_node child = node.first_child()) {
                node = child;
                continue;
            }
            while (node) {
                if (const pugi::xml_node next = node.next_sibling()) {
                    node = next;
                    break;
                }
                node = node.parent();
                if (node == element)
                    node = pugi::xml_node();
            }
        }
        return Text::trimmed(QString::fromUtf8(text));
    }

    const std::vector<Match>& m_matches;
    std::vector<std::optional<QString>> m_shared;
};

// Names and addresses repeat from font to font of a family: equal texts share one copy, and an address
// is parsed once.
class Repeats {
public:
    QString text(const QString& value)
    {
        const auto found = m_texts.constFind(value);
        if (found != m_texts.constEnd())
            return *found;
        m_texts.insert(value);
        return value;
    }

    std::optional<QUrl> url(const QString& address)
    {
        if (address.isEmpty())
            return std::nullopt;
        auto found = m_urls.constFind(address);
        if (found == m_urls.constEnd()) {
            const QUrl url(address);
            found = m_urls.insert(address, url.isValid() ? std::optional<QUrl>(url) : std::nullopt);
        }
        return *found;
    }

private:
    QSet<QString> m_texts;
    QHash<QString, std::optional<QUrl>> m_urls;
};

std::optional<AdobeFontEntry> entryOf(
    const Lookups& lookups, TextValues& values, Repeats& repeats, const QSet<QString>& cacheIDs)
{
    AdobeFontEntry entry;
    entry.id = values.of(lookups[idField]);
    if (entry.id.isEmpty())
        return std::nullopt;
    // An expired font is dropped whatever else it says.
    if (!values.of(lookups[expiredAtField]).isEmpty())
        return std::nullopt;
    entry.familyURL = repeats.url(values.of(lookups[familyURLField]));
    entry.familyName = values.of(lookups[familyNameField]);
    if (entry.familyName.isEmpty())
        entry.familyName = values.of(lookups[fullNameField]);
    if (entry.familyName.isEmpty()) {
        if (!entry.familyURL)
            return std::nullopt;
        entry.familyName = AdobeFontsLibrary::familyNameFromURL(*entry.familyURL);
        if (entry.familyName.isEmpty())
            return std::nullopt;
    }
    entry.familyName = repeats.text(entry.familyName);
    entry.variationName = repeats.text(values.of(lookups[variationNameField]));
    entry.isActiveOnMac = values.of(lookups[installStateField]) == QLatin1String("OS");
    entry.hasLocalFile = cacheIDs.contains(entry.id);
    return entry;
}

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
    if (file.missing)
        return State::unavailable(tr("Aucune bibliothèque Adobe Fonts trouvée. Installez Creative Cloud, "
                                     "connectez-vous et activez la synchronisation des polices."),
            listPath);
    if (file.error)
        return unreadable(*file.error);

    QList<AdobeFontEntry> entries;
    try {
        // Parsed in place: the document points into the bytes, which outlive it. The default options
        // skip the document type declaration and expand only the predefined and numeric references.
        pugi::xml_document document;
        const pugi::xml_parse_result parsed = document.load_buffer_inplace(
            file.bytes.data(), static_cast<size_t>(file.bytes.size()), pugi::parse_default, pugi::encoding_auto);
        if (!parsed)
            return unreadable(QString::fromUtf8(parsed.description()));

        const FontLookups lookups = lookUpFonts(document);
        if (lookups.fonts.empty())
            return noFonts();

        const QSet<QString> ids = cacheIDs(cacheFolder(fontFolder));
        TextValues values(lookups);
        Repeats repeats;
        for (const Lookups& font : lookups.fonts) {
            if (std::optional<AdobeFontEntry> entry = entryOf(font, values, repeats, ids))
                entries.append(std::move(*entry));
        }
    } catch (const std::bad_alloc&) {
        return noFonts();
    }
    if (entries.isEmpty())
        return State::unavailable(tr("La liste de Creative Cloud ne contient aucune police exploitable."), listPath);

    // Groups in order of first appearance, so that names the sort deems equal keep a fixed order. Names
    // are keyed by their canonical form, worked out once per spelling.
    QList<AdobeFontFamily> families;
    QHash<QString, qsizetype> groupOf;
    QHash<QString, qsizetype> groupOfSpelling;
    for (AdobeFontEntry& entry : entries) {
        auto spelling = groupOfSpelling.constFind(entry.familyName);
        if (spelling == groupOfSpelling.constEnd()) {
            const QString key = Text::nfc(entry.familyName);
            auto found = groupOf.constFind(key);
            if (found == groupOf.constEnd()) {
                found = groupOf.insert(key, families.size());
                families.append(AdobeFontFamily { entry.familyName, {} });
            }
            spelling = groupOfSpelling.insert(entry.familyName, *found);
        }
        families[*spelling].entries.append(std::move(entry));
    }
    std::stable_sort(families.begin(), families.end(),
        [](const AdobeFontFamily& a, const AdobeFontFamily& b) { return Text::localizedCompare(a.name, b.name) < 0; });
    return State::loaded(families, listPath);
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
