// The filter pipeline: one walk per pass over what the previous pass kept.
#include "app/VisibleFamilies.h"

#include "app/FaceCharacterSets.h"
#include "app/LibraryState.h"
#include "app/SearchIndex.h"
#include "app/UserLists.h"
#include "platform/Text.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <tuple>

namespace {

template <typename Keep> void keepFamilies(QList<FontFamily>& families, Keep keep)
{
    QList<FontFamily> kept;
    kept.reserve(families.size());
    for (const FontFamily& family : std::as_const(families)) {
        if (keep(family))
            kept.append(family);
    }
    families = std::move(kept);
}

// Narrows each family to the faces that pass; a family left without a face goes. A family that keeps
// every face is kept as it is, sharing its face list.
template <typename KeepFace> void keepFaces(QList<FontFamily>& families, KeepFace keepFace)
{
    QList<FontFamily> kept;
    kept.reserve(families.size());
    for (const FontFamily& family : std::as_const(families)) {
        const qsizetype passing = std::count_if(family.faces.cbegin(), family.faces.cend(), keepFace);
        if (passing == family.faces.size()) {
            kept.append(family);
        } else if (passing > 0) {
            FontFamily narrowed { family.name, {} };
            narrowed.faces.reserve(passing);
            std::copy_if(family.faces.cbegin(), family.faces.cend(), std::back_inserter(narrowed.faces), keepFace);
            kept.append(std::move(narrowed));
        }
    }
    families = std::move(kept);
}

} // namespace

QList<FontFamily> VisibleFamilies::apply(
    const Filters& filters, const QList<FontFamily>& families, bool includingSearch) const
{
    QList<FontFamily> list = families;

    if (includingSearch && !filters.search.isEmpty()) {
        // Looked up by name: the list need not be the library's own, and a family the index does not
        // know is dropped.
        const QByteArray needle = SearchIndex::needle(filters.search);
        const SearchIndex& searchIndex = m_library.searchIndex();
        keepFamilies(list, [&](const FontFamily& f) {
            const std::optional<qsizetype> index = searchIndex.indexOf(f.name);
            return index && searchIndex.matches(*index, needle);
        });
    }
    if (!filters.classes.empty()) {
        keepFamilies(
            list, [&](const FontFamily& f) { return filters.classes.contains(f.representativeFace().classification); });
    }
    if (filters.onlyVariable)
        keepFamilies(list, [](const FontFamily& f) { return containsFlag(f.faces, &FontRecord::isVariable); });
    if (filters.onlyColor)
        keepFamilies(list, [](const FontFamily& f) { return containsFlag(f.faces, &FontRecord::isColor); });
    if (filters.onlyMonospace)
        keepFamilies(list, [](const FontFamily& f) { return f.representativeFace().isMonospace; });
    if (filters.riskyLicenseOnly)
        keepFamilies(list, [](const FontFamily& f) { return f.riskyLicense(); });
    if (filters.languageBits != 0) {
        // The faces together must cover every selected language, not one face alone.
        const quint64 required = filters.languageBits;
        keepFamilies(list, [required](const FontFamily& f) {
            quint64 covered = 0;
            for (const FontRecord& face : f.faces)
                covered |= face.scriptMask;
            return (covered & required) == required;
        });
    }
    if (!filters.tags.isEmpty()) {
        QSet<QString> required;
        for (const QString& tag : filters.tags)
            required.insert(Text::nfc(tag));
        const UserLists::TagMap& tagsByFamily = m_lists.tagsByFamily();
        keepFamilies(list, [&](const FontFamily& f) {
            const auto it = tagsByFamily.constFind(Text::nfc(f.name));
            if (it == tagsByFamily.constEnd())
                return false;
            return std::all_of(
                required.cbegin(), required.cend(), [&](const QString& tag) { return it->contains(tag); });
        });
    }
    if (filters.onlyItalic)
        keepFaces(list, [](const FontRecord& face) { return face.isItalic; });
    if (filters.hideItalic)
        keepFaces(list, [](const FontRecord& face) { return !face.isItalic; });
    const Filters::WeightRange range = filters.weightRange;
    if (range != Filters::WeightRange()) {
        keepFaces(list, [range](const FontRecord& face) {
            const int weight = face.cssWeight();
            return range.lower <= weight && weight <= range.upper;
        });
    }
    if (!filters.requiredGlyphs.isEmpty())
        list = requiredCharactersPass(list, filters.requiredGlyphs);
    return list;
}

QList<FontFamily> VisibleFamilies::requiredCharactersPass(
    const QList<FontFamily>& families, const QString& required) const
{
    // Each scalar once; spaces and invisible characters count like any other.
    std::set<char32_t> unique;
    for (const char32_t scalar : required.toUcs4())
        unique.insert(scalar);
    const QList<char32_t> scalars(unique.cbegin(), unique.cend());

    // The representative of the faces the earlier passes left, tested in its own file.
    std::vector<const FontRecord*> representatives;
    representatives.reserve(size_t(families.size()));
    for (const FontFamily& family : families)
        representatives.push_back(&family.representativeFace());
    const std::vector<bool> covered
        = m_library.characterSets()->coverAll(representatives, scalars, m_userInitiatedPool);

    QList<FontFamily> kept;
    for (qsizetype i = 0; i < families.size(); ++i) {
        if (covered[size_t(i)])
            kept.append(families[i]);
    }
    return kept;
}
