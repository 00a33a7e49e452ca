/*
 * Lists the layout features a face declares, using a HarfBuzz face whose tables are fetched one at
 * a time from the FontFace. The tags in GSUB and then GPOS are walked, skipping repeats and
 * internal tags. Each feature records the font's name for it when its parameters give one, its
 * alternate count for GSUB features, and names for up to that many named parameters.
 */
#include "render/OpenTypeFeatureReader.h"

#include "platform/FontFace.h"

#include <hb-ot.h>
#include <hb.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// HarfBuzz asks for tables one by one; each is read from the face's file when first asked for.
hb_blob_t* referenceTable(hb_face_t*, hb_tag_t tag, void* userData)
{
    const auto* face = static_cast<const FontFace*>(userData);
    // Each table is copied to the heap, and the blob owns the copy; the destroy callback deletes
    // it when HarfBuzz releases the blob.
    auto* bytes = new QByteArray(face->table(static_cast<quint32>(tag)));
    // A missing or empty table yields no blob, and the copy is freed here because no blob will own
    // it.
    if (bytes->isEmpty()) {
        delete bytes;
        return nullptr;
    }
    return hb_blob_create(bytes->constData(), static_cast<unsigned>(bytes->size()), HB_MEMORY_MODE_READONLY, bytes,
        [](void* data) { delete static_cast<QByteArray*>(data); });
}

struct FaceDeleter {
    void operator()(hb_face_t* face) const { hb_face_destroy(face); }
};
struct SetDeleter {
    void operator()(hb_set_t* set) const { hb_set_destroy(set); }
};

std::optional<QString> nameOf(const FontFace& face, hb_ot_name_id_t id)
{
    // Ids that are invalid or do not fit in 16 bits yield no name.
    if (id == HB_OT_NAME_ID_INVALID || id > 0xFFFF)
        return std::nullopt;
    std::optional<QString> name = face.name(static_cast<quint16>(id));
    // A name made only of whitespace counts as none.
    if (name && name->trimmed().isEmpty())
        return std::nullopt;
    return name;
}

// The most alternates one glyph gets from the feature's lookups (alternate substitutions); 1 for a
// feature whose lookups substitute one glyph for one.
int alternatesOf(hb_face_t* face, hb_tag_t tag)
{
    // HarfBuzz reads the feature list up to HB_TAG_NONE.
    const hb_tag_t features[] = { tag, HB_TAG_NONE };
    std::unique_ptr<hb_set_t, SetDeleter> lookups(hb_set_create());
    hb_ot_layout_collect_lookups(face, HB_OT_TAG_GSUB, nullptr, nullptr, features, lookups.get());
    unsigned most = 1;
    std::unique_ptr<hb_set_t, SetDeleter> glyphs(hb_set_create());
    for (hb_codepoint_t lookup = HB_SET_VALUE_INVALID; hb_set_next(lookups.get(), &lookup);) {
        hb_set_clear(glyphs.get());
        hb_ot_layout_lookup_collect_glyphs(face, HB_OT_TAG_GSUB, lookup, nullptr, glyphs.get(), nullptr, nullptr);
        for (hb_codepoint_t glyph = HB_SET_VALUE_INVALID; hb_set_next(glyphs.get(), &glyph);) {
            unsigned count = 0;
            // A count of 0 asks only for the number of alternates. Lookups that are not alternate
            // substitutions give 0, so most stays at least 1.
            most = std::max(most, hb_ot_layout_lookup_get_glyph_alternates(face, lookup, glyph, 0, &count, nullptr));
        }
    }
    // The count is capped at 0xFFFF.
    return static_cast<int>(std::min<unsigned>(most, 0xFFFF));
}

} // namespace

QList<OpenTypeFeatureCatalog::Declared> OpenTypeFeatureReader::read(const FontFace& face)
{
    QList<OpenTypeFeatureCatalog::Declared> declared;
    if (!face.handle())
        return declared;
    std::unique_ptr<hb_face_t, FaceDeleter> hbFace(
        hb_face_create_for_tables(referenceTable, const_cast<FontFace*>(&face), nullptr));
    // The unit count is kept at 1 or more and the glyph count at 0 or more.
    hb_face_set_upem(hbFace.get(), static_cast<unsigned>(std::max(1, face.unitsPerEm())));
    hb_face_set_glyph_count(hbFace.get(), static_cast<unsigned>(std::max<qint64>(0, face.glyphCount())));

    QList<quint32> seen;
    for (const hb_tag_t table : { HB_OT_TAG_GSUB, HB_OT_TAG_GPOS }) {
        // The first call only counts; the second fills the vector.
        const unsigned total = hb_ot_layout_table_get_feature_tags(hbFace.get(), table, 0, nullptr, nullptr);
        std::vector<hb_tag_t> tags(total);
        unsigned count = total;
        hb_ot_layout_table_get_feature_tags(hbFace.get(), table, 0, &count, tags.data());
        for (unsigned index = 0; index < count; ++index) {
            const quint32 tag = tags[index];
            // A tag that both GSUB and GPOS declare keeps its GSUB entry, since GSUB is read
            // first.
            if (seen.contains(tag) || OpenTypeFeatureCatalog::isInternal(tag))
                continue;
            seen.append(tag);
            OpenTypeFeatureCatalog::Declared feature;
            feature.tag = tag;
            hb_ot_name_id_t label = HB_OT_NAME_ID_INVALID;
            hb_ot_name_id_t firstParameter = HB_OT_NAME_ID_INVALID;
            unsigned namedParameters = 0;
            if (hb_ot_layout_feature_get_name_ids(
                    hbFace.get(), table, index, &label, nullptr, nullptr, &namedParameters, &firstParameter)) {
                feature.label = nameOf(face, label);
            }
            // GPOS features keep the default of one alternate.
            if (table == HB_OT_TAG_GSUB)
                feature.alternates = alternatesOf(hbFace.get(), tag);
            // Names are capped at the alternate count. Example: a feature naming 4 parameters but
            // with 3 alternates gets 3 names.
            for (unsigned i = 0; i < namedParameters && i < static_cast<unsigned>(feature.alternates); ++i)
                feature.alternateNames.append(
                    firstParameter == HB_OT_NAME_ID_INVALID ? std::nullopt : nameOf(face, firstParameter + i));
            declared.append(std::move(feature));
        }
    }
    return declared;
}
