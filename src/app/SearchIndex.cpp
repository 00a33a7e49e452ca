#include "app/SearchIndex.h"

#include "platform/Text.h"

#include <QtConcurrent/QtConcurrentMap>

#include <string_view>

namespace {

// Below this many families folding on the calling thread is quicker than spreading it.
constexpr qsizetype kParallelThreshold = 2000;

void appendFace(QString& text, const FontRecord& face)
{
    text += QLatin1Char(' ') + face.postScriptName;
    // A present but empty foundry or designer still adds its space.
    if (face.foundry)
        text += QLatin1Char(' ') + *face.foundry;
    if (face.designer)
        text += QLatin1Char(' ') + *face.designer;
}

} // namespace

QString SearchIndex::text(const FontFamily& family)
{
    QString text = family.name;
    for (const FontRecord& face : family.faces)
        appendFace(text, face);
    return text;
}

QByteArray SearchIndex::foldedText(const FontIndexer::FamilyPositions& family, const QList<FontRecord>& records)
{
    QString text = family.name;
    for (const qint32 position : family.faces)
        appendFace(text, records.at(position));
    return needle(text);
}

QByteArray SearchIndex::needle(const QString& search)
{
    return Text::fold(search).toUtf8();
}

void SearchIndex::build(const QList<FontFamily>& families)
{
    const auto foldFamily = [](const FontFamily& family) { return needle(text(family)); };
    const QList<QByteArray> folded = families.size() < kParallelThreshold
        ? [&] {
              QList<QByteArray> result;
              result.reserve(families.size());
              for (const FontFamily& family : families)
                  result.append(foldFamily(family));
              return result;
          }()
        : QtConcurrent::blockingMapped<QList<QByteArray>>(families, foldFamily);
    build(families, folded);
}

void SearchIndex::build(const QList<FontFamily>& families, const QList<QByteArray>& folded)
{
    if (folded.size() != families.size()) {
        build(families);
        return;
    }
    clear();
    qsizetype total = 0;
    for (const QByteArray& bytes : folded)
        total += bytes.size();
    m_bytes.reserve(total);
    m_offsets.reserve(folded.size() + 1);
    m_indexByName.reserve(families.size());
    for (qsizetype i = 0; i < families.size(); ++i) {
        m_bytes += folded[i];
        m_offsets.push_back(m_bytes.size());
        const QString key = Text::nfc(families[i].name);
        if (!m_indexByName.contains(key))
            m_indexByName.insert(key, i);
    }
}

void SearchIndex::clear()
{
    m_bytes.clear();
    m_offsets.assign(1, 0);
    m_indexByName.clear();
}

QByteArrayView SearchIndex::entry(qsizetype index) const
{
    if (index < 0 || index >= size())
        return {};
    return QByteArrayView(m_bytes.constData() + m_offsets[index], m_offsets[index + 1] - m_offsets[index]);
}

std::optional<qsizetype> SearchIndex::indexOf(const QString& familyName) const
{
    const auto it = m_indexByName.constFind(Text::nfc(familyName));
    if (it == m_indexByName.constEnd())
        return std::nullopt;
    return *it;
}

bool SearchIndex::contains(QByteArrayView haystack, QByteArrayView needle)
{
    if (needle.isEmpty() || needle.size() > haystack.size())
        return false;
    const std::string_view hay(haystack.data(), size_t(haystack.size()));
    return hay.find(std::string_view(needle.data(), size_t(needle.size()))) != std::string_view::npos;
}

bool SearchIndex::matches(qsizetype index, QByteArrayView needle) const
{
    if (index < 0 || index >= size())
        return false;
    return contains(entry(index), needle);
}

std::vector<qsizetype> SearchIndex::matchingEntries(QByteArrayView needle) const
{
    std::vector<qsizetype> found;
    if (needle.isEmpty())
        return found;
    // The library's find looks for the first byte with the C library's vector search and compares the
    // rest only there, which beats a general substring search for the few bytes a search field holds.
    const std::string_view bytes(m_bytes.constData(), size_t(m_offsets.back()));
    const std::string_view wanted(needle.data(), size_t(needle.size()));
    const qsizetype total = qsizetype(bytes.size());
    qsizetype entry = 0;
    qsizetype from = 0;
    while (from < total) {
        const size_t hit = bytes.find(wanted, size_t(from));
        if (hit == std::string_view::npos)
            break;
        const qsizetype at = qsizetype(hit);
        // The entries are in buffer order, so the one holding the hit is at or after the last one.
        while (m_offsets[size_t(entry) + 1] <= at)
            ++entry;
        const qsizetype end = m_offsets[size_t(entry) + 1];
        if (at + needle.size() <= end) {
            found.push_back(entry);
            from = end;
        } else {
            // The hit runs into the next entry: not a match of this one, and the next may still hold one.
            from = at + 1;
        }
    }
    return found;
}
