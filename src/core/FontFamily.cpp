#include "core/FontFamily.h"

#include "platform/Text.h"

#include <QHash>
#include <QHashFunctions>

#include <algorithm>
#include <cmath>
#include <tuple>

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
    // Most records repeat a family text already met, so the exact text is looked up first and the
    // canonical form is computed only once per distinct text.
    QHash<QString, qsizetype> groupOfText;
    QHash<QString, qsizetype> groupOfCanonical;
    QList<FontFamily> families;
    for (const FontRecord& record : records) {
        auto found = groupOfText.constFind(record.family);
        qsizetype group;
        if (found != groupOfText.constEnd()) {
            group = *found;
        } else {
            const QString canonical = Text::nfc(record.family);
            auto canonicalFound = groupOfCanonical.constFind(canonical);
            if (canonicalFound != groupOfCanonical.constEnd()) {
                group = *canonicalFound;
            } else {
                group = families.size();
                families.append(FontFamily { record.family, {} });
                groupOfCanonical.insert(canonical, group);
            }
            groupOfText.insert(record.family, group);
        }
        families[group].faces.append(record);
    }
    std::stable_sort(families.begin(), families.end(),
        [](const FontFamily& a, const FontFamily& b) { return Text::localizedLess(a.name, b.name); });
    return families;
}

} // namespace FontIndexer
