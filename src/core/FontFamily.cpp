/*
 * Groups font records into families and answers questions about a family's faces. groupPositions
 * decides the grouping as lists of record positions, ordered by a localized sort key of each
 * family's name. familiesAt checks such lists against the records and copies the faces into
 * FontFamily values. Canonically equivalent spellings of a name join one family.
 */
#include "core/FontFamily.h"

#include "platform/Localization.h"
#include "platform/Text.h"

#include <QHash>
#include <QHashFunctions>
#include <QtConcurrent/QtConcurrentMap>

#include <unicode/uvernum.h>

#include <algorithm>
#include <cmath>
#include <tuple>
#include <utility>
#include <vector>

namespace {

auto representativeKey(const FontRecord& face)
{
    // The tuple compares in order, so the smallest absolute weight wins, then upright before
    // italic, then the smallest absolute width. For example, an italic face of weight -0.2 and an
    // upright face of weight 0.2 tie on weight, and the upright face wins.
    return std::make_tuple(std::abs(face.weight), face.isItalic ? 1 : 0, std::abs(face.width));
}

} // namespace

FontRecord FontFamily::representative() const
{
    return representativeFace();
}

const FontRecord& FontFamily::representativeFace() const
{
    // An empty family yields this default record; otherwise the reference points into faces and
    // stays valid only while the family is unchanged.
    static const FontRecord none;
    if (faces.isEmpty())
        return none;
    qsizetype best = 0;
    auto bestKey = representativeKey(faces.first());
    for (qsizetype i = 1; i < faces.size(); ++i) {
        const auto key = representativeKey(faces[i]);
        // Strict less-than keeps the earliest of several equal faces.
        if (key < bestKey) {
            best = i;
            bestKey = key;
        }
    }
    return faces[best];
}

bool FontFamily::riskyLicense() const
{
    // Any face with bit 0x0002 of fsType set marks the whole family; an empty family gives false.
    return std::any_of(faces.begin(), faces.end(), [](const FontRecord& face) { return face.fsType & 0x0002; });
}

QList<FontRecord> FontFamily::sortedFaces() const
{
    QList<FontRecord> sorted = faces;
    // The sort is stable, so faces that are equal on every key keep their stored order.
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
    // The face count and every face go in, in order, so the same faces in another order usually
    // hash differently.
    seed = qHashMulti(seed, family.name, family.faces.size());
    for (const FontRecord& face : family.faces)
        seed = qHashMulti(seed, face);
    return seed;
}

namespace FontIndexer {

QList<FamilyPositions> groupPositions(const QList<FontRecord>& records)
{
    // Most records repeat a family text already met, usually the previous record's, so that text is
    // compared first, then the exact text is looked up, and the canonical form is computed only once
    // per distinct text.
    QHash<QString, qsizetype> groupOfText;
    QHash<QString, qsizetype> groupOfCanonical;
    QList<FamilyPositions> families;
    std::vector<qsizetype> groups;
    groups.reserve(size_t(records.size()));
    std::vector<qint32> sizes;
    const QString* previousText = nullptr;
    qsizetype previousGroup = -1;
    for (const FontRecord& record : records) {
        qsizetype group;
        // previousText points into records, which this function never changes, so it stays valid
        // from one iteration to the next.
        if (previousText && *previousText == record.family) {
            group = previousGroup;
        } else if (auto found = groupOfText.constFind(record.family); found != groupOfText.constEnd()) {
            group = *found;
        } else {
            // Only texts not met before are normalised. A precomposed and a decomposed "é" in
            // otherwise identical names share one group, named by the first text seen.
            const QString canonical = Text::nfc(record.family);
            auto canonicalFound = groupOfCanonical.constFind(canonical);
            if (canonicalFound != groupOfCanonical.constEnd()) {
                group = *canonicalFound;
            } else {
                // Groups are numbered by first appearance and positions are appended in record
                // order, so each family's positions ascend.
                group = families.size();
                families.append(FamilyPositions { record.family, {} });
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
        families[groups[size_t(i)]].faces.append(qint32(i));

    // Each name is collated once into a key; the stable sort then compares keys.
    std::vector<std::pair<QCollatorSortKey, qsizetype>> keys;
    keys.reserve(size_t(families.size()));
    for (qsizetype i = 0; i < families.size(); ++i)
        keys.emplace_back(Text::localizedSortKey(families[i].name), i);
    // The sort is stable, so families whose keys compare equal keep their first-appearance order.
    std::stable_sort(
        keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first.compare(b.first) < 0; });
    QList<FamilyPositions> sorted;
    sorted.reserve(families.size());
    for (const auto& [key, index] : keys)
        sorted.append(std::move(families[index]));
    return sorted;
}

QList<FontFamily> groupIntoFamilies(const QList<FontRecord>& records)
{
    // Positions that come from the grouping itself always describe it.
    return *familiesAt(groupPositions(records), records);
}

std::optional<QList<FontFamily>> familiesAt(const QList<FamilyPositions>& positions, const QList<FontRecord>& records)
{
    std::vector<bool> placed(size_t(records.size()), false);
    qsizetype placedCount = 0;
    for (const FamilyPositions& family : positions) {
        if (family.faces.isEmpty())
            return std::nullopt;
        qint32 previous = -1;
        for (const qint32 position : family.faces) {
            // Positions must rise strictly; a negative first position fails against the starting
            // -1.
            if (position <= previous || position >= records.size() || placed[size_t(position)])
                return std::nullopt;
            // The first face must carry the family name exactly; a later face may carry a
            // canonically equal text.
            const QString& name = records[position].family;
            // The name is the first face's text exactly; the others may carry an equivalent text.
            if (name != family.name && (previous < 0 || !Text::canonicallyEqual(name, family.name)))
                return std::nullopt;
            placed[size_t(position)] = true;
            previous = position;
        }
        placedCount += family.faces.size();
    }
    // Every record must belong to exactly one family.
    if (placedCount != records.size())
        return std::nullopt;
    // Copying the faces is most of the work, and each family's copy its own: large libraries share it out.
    QList<FontFamily> families(positions.size());
    // The pointer is taken once, before the parallel copy, so the workers write through it without
    // the list detaching; each part writes its own families only.
    FontFamily* made = families.data();
    const auto copyFaces = [&](qsizetype first, qsizetype end) {
        for (qsizetype i = first; i < end; ++i) {
            made[i].name = positions[i].name;
            made[i].faces.reserve(positions[i].faces.size());
            for (const qint32 position : positions[i].faces)
                made[i].faces.append(records[position]);
        }
    };
    constexpr qsizetype kFamiliesPerPart = 1000;
    if (families.size() <= kFamiliesPerPart) {
        copyFaces(0, families.size());
        return families;
    }
    QList<qsizetype> parts;
    // A part starts every 1000 families: 2500 families give parts at 0, 1000 and 2000, and the
    // last part copies families 2000 to 2499.
    for (qsizetype first = 0; first < families.size(); first += kFamiliesPerPart)
        parts.append(first);
    QtConcurrent::blockingMap(
        parts, [&](qsizetype first) { copyFaces(first, std::min(families.size(), first + kFamiliesPerPart)); });
    return families;
}

QString familyOrderForm()
{
    // The text holds the locale name and the ICU and Qt versions, so it changes when any of the
    // three changes.
    return QStringLiteral("%1 icu %2 qt %3")
        .arg(Localization::locale().name(), QString::fromLatin1(U_ICU_VERSION), QString::fromLatin1(qVersion()));
}

} // namespace FontIndexer
