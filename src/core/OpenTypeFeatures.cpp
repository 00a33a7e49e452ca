/*
 * Turns a face's raw OpenType feature catalog into a list of features with options, keeps the set
 * of enabled (feature, option) selectors, and renders that set as tag values for the renderer.
 * load opens the record's face, reads its features and groups them through the catalog, then
 * fromRaw drops unusable entries. toggle keeps the set consistent. For an exclusive feature it
 * holds at most one selector. For any other feature, selectors that map to one tag replace each
 * other. settings turns the set into values in a fixed order.
 */
#include "core/OpenTypeFeatures.h"

#include "core/RecordFace.h"
#include "platform/FontFace.h"
#include "render/OpenTypeFeatureReader.h"

#include <QCoreApplication>

#include <algorithm>

QList<OpenTypeFeatures::Feature> OpenTypeFeatures::fromRaw(
    const std::optional<QList<OpenTypeFeatureCatalog::RawFeature>>& raw)
{
    QList<Feature> features;
    if (!raw)
        return features;
    for (const OpenTypeFeatureCatalog::RawFeature& entry : *raw) {
        // Entries without an id or without selectors cannot be shown or toggled, so they are
        // dropped.
        if (!entry.id || !entry.selectors || entry.selectors->isEmpty())
            continue;
        Feature feature;
        feature.id = *entry.id;
        // A feature without a name falls back to a numbered label built from its id.
        feature.name = entry.name.value_or(
            QCoreApplication::translate("OpenTypeFeatures", "Fonctionnalité %1").arg(QString::number(*entry.id)));
        feature.exclusive = entry.exclusive.value_or(false);
        for (const OpenTypeFeatureCatalog::RawSelector& selector : *entry.selectors) {
            if (!selector.id)
                continue;
            feature.selectors.append({ *selector.id,
                selector.name.value_or(
                    QCoreApplication::translate("OpenTypeFeatures", "Option %1").arg(QString::number(*selector.id))),
                selector.isDefault.value_or(false) });
        }
        // A feature whose selectors all lacked ids is dropped as well.
        if (!feature.selectors.isEmpty())
            features.append(std::move(feature));
    }
    return features;
}

OpenTypeFeatures::Loaded OpenTypeFeatures::load(const FontRecord& record)
{
    const std::optional<FontFace> face = RecordFace::open(record);
    // A face that cannot be opened gives an empty Loaded.
    if (!face)
        return {};
    return { face->location(), fromRaw(OpenTypeFeatureCatalog::group(OpenTypeFeatureReader::read(*face))) };
}

bool OpenTypeFeatures::isOn(const Enabled& enabled, const Feature& feature, const Option& option)
{
    return enabled.contains({ feature.id, option.id });
}

void OpenTypeFeatures::toggle(Enabled& enabled, const Feature& feature, const Option& option)
{
    const Selector clicked { feature.id, option.id };
    const bool wasOn = enabled.contains(clicked);
    if (feature.exclusive) {
        // Every selector of the feature is removed first. Clicking the one that is on therefore
        // leaves none on, and clicking another one switches to it.
        enabled.removeIf([&](const Selector& setting) { return setting.type == feature.id; });
        if (!wasOn)
            enabled.insert(clicked);
        return;
    }
    if (wasOn) {
        enabled.remove(clicked);
        return;
    }
    // Two selectors of one tag (a feature on and the same feature off) are one choice: the one clicked
    // replaces the other.
    if (const std::optional<OpenTypeFeatureCatalog::Setting> setting
        = OpenTypeFeatureCatalog::setting(feature.id, option.id)) {
        // Only selectors of the same feature whose catalog setting has the clicked setting's tag
        // are removed. A selector without a catalog setting is kept.
        enabled.removeIf([&](const Selector& other) {
            if (other.type != feature.id)
                return false;
            const std::optional<OpenTypeFeatureCatalog::Setting> same
                = OpenTypeFeatureCatalog::setting(other.type, other.selector);
            return same && same->tag == setting->tag;
        });
    }
    enabled.insert(clicked);
}

FaceRenderer::FeatureValues OpenTypeFeatures::settings(const Enabled& enabled)
{
    QList<Selector> ordered(enabled.begin(), enabled.end());
    // Sorting makes the result independent of the set's hash order. When two selectors map to one
    // tag, insert keeps the later one, which is the larger (type, selector).
    std::sort(ordered.begin(), ordered.end());
    FaceRenderer::FeatureValues values;
    for (const Selector& selector : ordered) {
        // Selectors for which the catalog has no setting add nothing.
        if (const std::optional<OpenTypeFeatureCatalog::Setting> setting
            = OpenTypeFeatureCatalog::setting(selector.type, selector.selector))
            values.insert(setting->tag, setting->value);
    }
    return values;
}

QString OpenTypeFeatures::symbol(bool exclusive, bool on)
{
    // Exclusive features get radio-style symbols and the others get check-box symbols, with a
    // filled variant when on.
    if (exclusive)
        return on ? QStringLiteral("largecircle.fill.circle") : QStringLiteral("circle");
    return on ? QStringLiteral("checkmark.square.fill") : QStringLiteral("square");
}

OpenTypeFeatures::Shown OpenTypeFeatures::shown(bool loaded, const QList<Feature>& features, const Enabled& enabled)
{
    // While loading, only the loading text shows. The reset button appears only when some selector
    // is enabled.
    if (!loaded)
        return { .loadingText = true };
    if (features.isEmpty())
        return { .emptyText = true };
    return { .features = true, .resetButton = !enabled.isEmpty() };
}

size_t OpenTypeFeatures::qHash(const Selector& selector, size_t seed)
{
    return qHashMulti(seed, selector.type, selector.selector);
}
