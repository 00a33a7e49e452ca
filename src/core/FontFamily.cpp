#include "core/FontFamily.h"

#include "platform/Text.h"

#include <QHash>
#include <QHashFunctions>

#include <algorithm>
#include <cmath>
#include <tuple>
#include <utility>
#include <vector>

namespace {

auto representativeKey(const FontRecord& face)
{
    return std::make_tuple(std::abs(face.weight), face.isItalic ? 1 : 0, std::abs(face.width));
}

} // namespace

FontRecord FontFamily::representative() const
{
    if (faces.isEmpty())
        return {};
    qsizetype best = 0;
    auto bestKey = representativeKey(faces.first());
    for (qsizetype i = 1; i < faces.size(); ++i) {
        const auto key = representativeKey(faces[i]);
        if (key < bestKey) {
            best = i;
            bestKey = key;
        }
    }
    return faces[best];
}

bool FontFamily::riskyLicense() const
{
    return std::any_of(faces.begin(), faces.end(), [](const FontRecord& face) { return face.fsType & 0x0002; });
}

QList<FontRecord> FontFamily::sortedFaces() const
{
    QList<FontRecord> sorted = faces;
    std::stable_sort(sorted.begin(), sorted.end(), [](const FontRecord& a, const FontRecord& b) {
        if (a.isItalic != b.isItalic)
            return !a.isItalic;
        if (a.width != b.width)
            return a.width < b.width;
        if (a.weight != b.weight)
            return a.weight < b.weight;
        return Text::plainLess(a.style, b.style);
    });
    return sorted;
}

size_t qHash(const FontFamily& family, size_t seed)
{
    seed = qHashMulti(seed, family.name, family.faces.size());
    for (const FontRecord& face : family.faces)
        seed = qHashMulti(seed, face);
    return seed;
}

namespace FontIndexer {

QList<FontFamily> groupIntoFamilies(const QList<FontRecord>& records)
{
    // Most records repeat a family text already met, usually the previous record's, so that text is
    // compared first, then the exact text is looked up, and the canonical form is computed only once
    // per distinct text. The faces are copied in a second pass, into lists of their final size.
    QHash<QString, qsizetype> groupOfText;
    QHash<QString, qsizetype> groupOfCanonical;
    QList<FontFamily> families;
    std::vector<qsizetype> groups;
    groups.reserve(size_t(records.size()));
    std::vector<qsizetype> sizes;
    const QString* previousText = nullptr;
    qsizetype previousGroup = -1;
    for (const FontRecord& record : records) {
        qsizetype group;
        if (previousText && *previousText == record.family) {
            group = previousGroup;
        } else if (auto found = groupOfText.constFind(record.family); found != groupOfText.constEnd()) {
            group = *found;
        } else {
            const QString canonical = Text::nfc(record.family);
            auto canonicalFound = groupOfCanonical.constFind(canonical);
            if (canonicalFound != groupOfCanonical.constEnd()) {
                group = *canonicalFound;
            } else {
                group = families.size();
                families.append(FontFamily { record.family, {} });
                sizes.push_back(0);
                groupOfCanonical.insert(canonical, group);
            }
            groupOfText.insert(record.family, group);
        }
        groups.push_back(group);
        ++sizes[size_t(group)];
        previousText = &record.family;
        previousGroup = group;
    }
    for (qsizetype group = 0; group < families.size(); ++group)
        families[group].faces.reserve(sizes[size_t(group)]);
    for (qsizetype i = 0; i < records.size(); ++i)
        families[groups[size_t(i)]].faces.append(records[i]);

    // Each name is collated once into a key; the stable sort then compares keys.
    std::vector<std::pair<QCollatorSortKey, qsizetype>> keys;
    keys.reserve(size_t(families.size()));
    for (qsizetype i = 0; i < families.size(); ++i)
        keys.emplace_back(Text::localizedSortKey(families[i].name), i);
    std::stable_sort(
        keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first.compare(b.first) < 0; });
    QList<FontFamily> sorted;
    sorted.reserve(families.size());
    for (const auto& [key, index] : keys)
        sorted.append(std::move(families[index]));
    return sorted;
}

} // namespace FontIndexer
