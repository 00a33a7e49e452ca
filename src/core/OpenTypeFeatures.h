#pragma once

#include "core/FontRecord.h"
#include "platform/FaceLocation.h"
#include "render/FaceRenderer.h"
#include "render/OpenTypeFeatureCatalog.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

// The layout features of a face as the OpenType panel lists them (feature types, each with its
// selectors) and the settings the user switches on. The settings are kept apart from the face: they stay
// in force when the panel moves to another face, even where that face has no row for them.
namespace OpenTypeFeatures {

struct Option {
    qint64 id = 0;
    QString name;
    bool isDefault = false;
    bool operator==(const Option& other) const = default;
};

struct Feature {
    qint64 id = 0;
    QString name;
    bool exclusive = false;
    QList<Option> selectors;
    bool operator==(const Feature& other) const = default;
};

// One setting switched on: a selector of a type.
struct Selector {
    qint64 type = 0;
    qint64 selector = 0;
    bool operator==(const Selector& other) const = default;
    auto operator<=>(const Selector& other) const = default;
};

size_t qHash(const Selector& selector, size_t seed = 0);

using Enabled = QSet<Selector>;

struct Loaded {
    FaceLocation face; // invalid when the face could not be opened
    QList<Feature> features;
};

// The panel's reading of a raw list: a feature without an identifier or selectors, or whose selectors
// all lack an identifier, is left out, and so is a selector without an identifier; a missing name
// becomes "Fonctionnalité %1" or "Option %1" with the identifier, a missing flag false. Nothing (a
// list of another shape) reads as no features.
QList<Feature> fromRaw(const std::optional<QList<OpenTypeFeatureCatalog::RawFeature>>& raw);
// Reads the record's own face (RecordFace); no features for a face that cannot be opened. Reads the file,
// so it runs off the main thread.
Loaded load(const FontRecord& record);

bool isOn(const Enabled& enabled, const Feature& feature, const Option& option);
// A click on an option's row. Exclusive: every setting of the type goes, then the option comes on unless
// it was the one on. Otherwise the option alone switches, except that switching on one selector of a tag
// switches off the type's other selector of that tag (its on/off counterpart): one choice per tag.
void toggle(Enabled& enabled, const Feature& feature, const Option& option);
// The shaper's settings for the preview, in selector order; where two settings name one tag the later
// one holds. Settings that stand for nothing (a type's plain selector, a pair no type knows) add none.
FaceRenderer::FeatureValues settings(const Enabled& enabled);

// The state symbol of an option row.
QString symbol(bool exclusive, bool on);

// What the panel shows, in this order of tests: the loading text until the first reading, the empty
// text for a face without features (nothing else, whatever is switched on), else the preview, the
// features and, while a setting is on, the reset button.
struct Shown {
    bool loadingText = false;
    bool emptyText = false;
    bool features = false;
    bool resetButton = false;
    bool operator==(const Shown& other) const = default;
};
Shown shown(bool loaded, const QList<Feature>& features, const Enabled& enabled);

} // namespace OpenTypeFeatures
