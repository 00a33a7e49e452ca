// The OpenType panel's reading of the raw feature list, its toggles and settings, and the features of
// the opentype-features fixture (liga, tnum, onum, salt with 3 alternates, ss01 and cv01 named by the
// font, cpsp in GPOS; ccmp and kern, internal, left out).
#include "core/OpenTypeFeatures.h"

#include "Sandbox.h"

#include <gtest/gtest.h>

#include <hb-ot.h>
#include <hb.h>

#include <vector>

namespace {

using Feature = OpenTypeFeatures::Feature;
using Option = OpenTypeFeatures::Option;
using Raw = OpenTypeFeatureCatalog::RawFeature;
using RawSelector = OpenTypeFeatureCatalog::RawSelector;
using OpenTypeFeatureCatalog::tag;

QString featuresFixture()
{
    return Sandbox::fixturesFolder() + QStringLiteral("/fonts-extra/opentype-features.ttf");
}

FontRecord featureFace(const QString& postScriptName, const QString& filePath)
{
    FontRecord record;
    record.postScriptName = postScriptName;
    record.filePath = filePath;
    return record;
}

TEST(OpenTypeFeatures, readingTheRawList)
{
    // Each raw entry tests one rule. A feature is dropped when it has no identifier, no selector
    // list, an empty list, or only selectors without identifiers. A selector without an identifier
    // is dropped. A missing name becomes "Fonctionnalité N" or "Option N", using the number, and a
    // missing flag reads as false.
    const QList<Raw> raw = {
        { 1, QStringLiteral("Ligatures"), false,
            QList<RawSelector> { { 2, QStringLiteral("On"), true }, { 3, {}, {} } } },
        { std::nullopt, QStringLiteral("No identifier"), true, QList<RawSelector> { { 0, QStringLiteral("A"), {} } } },
        { 5, QStringLiteral("No selectors"), true, std::nullopt },
        { 6, QStringLiteral("Empty selectors"), true, QList<RawSelector> {} },
        { 7, QStringLiteral("Selectors without identifiers"), true,
            QList<RawSelector> { { {}, QStringLiteral("A"), true } } },
        { 8, std::nullopt, std::nullopt,
            QList<RawSelector> { { {}, QStringLiteral("Dropped"), {} }, { 4, {}, true } } },
    };
    const QList<Feature> expected = {
        { 1, QStringLiteral("Ligatures"), false,
            { { 2, QStringLiteral("On"), true }, { 3, QStringLiteral("Option 3"), false } } },
        { 8, QStringLiteral("Fonctionnalité 8"), false, { { 4, QStringLiteral("Option 4"), true } } },
    };
    // The surviving features keep their input order.
    EXPECT_EQ(OpenTypeFeatures::fromRaw(raw), expected);
    // An absent list gives an empty result.
    EXPECT_TRUE(OpenTypeFeatures::fromRaw(std::nullopt).isEmpty());
}

TEST(OpenTypeFeatures, togglingOptions)
{
    // In an exclusive feature, turning on an option replaces any other option of the same feature,
    // and toggling the option that is on removes it.
    const Feature exclusive { 6, QStringLiteral("Espacement"), true,
        { { 0, QStringLiteral("A") }, { 1, QStringLiteral("B") } } };
    const Feature several { 1, QStringLiteral("Ligatures"), false,
        { { 2, QStringLiteral("C") }, { 4, QStringLiteral("D") } } };
    using Enabled = OpenTypeFeatures::Enabled;
    struct Step {
        const Feature* feature;
        int option;
        Enabled after;
    };
    // This is a setting of another feature, which none of the toggles below may touch.
    const Enabled other { { 21, 0 } };
    const Step steps[] = {
        { &exclusive, 0, { { 21, 0 }, { 6, 0 } } }, { &exclusive, 1, { { 21, 0 }, { 6, 1 } } }, // the choice moves
        { &exclusive, 1, { { 21, 0 } } }, // the option that was on: none of the type
        { &several, 0, { { 21, 0 }, { 1, 2 } } },
        { &several, 1, { { 21, 0 }, { 1, 2 }, { 1, 4 } } }, // both on together
        { &several, 0, { { 21, 0 }, { 1, 4 } } }, // only that one off
    };
    Enabled enabled = other;
    for (const Step& step : steps) {
        // The toggle takes the option itself, taken from the feature's selectors, rather than its
        // index.
        OpenTypeFeatures::toggle(enabled, *step.feature, step.feature->selectors.at(step.option));
        EXPECT_EQ(enabled, step.after);
    }
    // After the last step only option 4 of the non-exclusive feature is on, so isOn must answer
    // per option.
    EXPECT_TRUE(OpenTypeFeatures::isOn(enabled, several, several.selectors.at(1)));
    EXPECT_FALSE(OpenTypeFeatures::isOn(enabled, several, several.selectors.at(0)));
}

// "Ligatures courantes" and "Sans ligatures courantes" could both be ticked: the selectors of one tag, on
// and off, are one choice even in a type whose other choices go together.
TEST(OpenTypeFeatures, theOnAndOffSelectorsOfOneTagAreOneChoice)
{
    // In these cases, selectors 2 and 3 form one choice and 4 and 5 form another, even though the
    // feature is not exclusive.
    const Feature ligatures { 1, QStringLiteral("Ligatures"), false,
        { { 2, QStringLiteral("Ligatures courantes"), true }, { 3, QStringLiteral("Sans ligatures courantes") },
            { 4, QStringLiteral("Ligatures rares") }, { 5, QStringLiteral("Sans ligatures rares"), true } } };
    const Feature sets { 35, QStringLiteral("Jeux stylistiques"), false,
        { { 2, QStringLiteral("Set 1") }, { 3, QStringLiteral("Set 1 (désactivé)"), true },
            { 4, QStringLiteral("Set 2") }, { 5, QStringLiteral("Set 2 (désactivé)"), true } } };
    using Enabled = OpenTypeFeatures::Enabled;
    struct Step {
        const Feature* feature;
        int option;
        Enabled after;
    };
    // Each step records the whole expected setting list. Turning on one selector of a pair
    // replaces its partner, selectors of different pairs go together, and toggling the selector
    // that is on removes it.
    const Step steps[] = {
        { &ligatures, 0, { { 1, 2 } } },
        { &ligatures, 1, { { 1, 3 } } }, // liga off replaces liga on
        { &ligatures, 2, { { 1, 3 }, { 1, 4 } } }, // dlig is another choice
        { &ligatures, 3, { { 1, 3 }, { 1, 5 } } },
        { &ligatures, 3, { { 1, 3 } } }, // the one on, clicked again: off
        { &sets, 0, { { 1, 3 }, { 35, 2 } } },
        { &sets, 2, { { 1, 3 }, { 35, 2 }, { 35, 4 } } },
        { &sets, 1, { { 1, 3 }, { 35, 3 }, { 35, 4 } } },
    };
    Enabled enabled;
    for (const Step& step : steps) {
        OpenTypeFeatures::toggle(enabled, *step.feature, step.feature->selectors.at(step.option));
        EXPECT_EQ(enabled, step.after) << step.feature->name.toStdString() << " " << step.option;
    }
}

TEST(OpenTypeFeatures, symbolsAndWhatThePanelShows)
{
    // The first argument picks the circle names or the square ones, and the second picks the
    // filled or the empty one.
    EXPECT_EQ(OpenTypeFeatures::symbol(true, true), QStringLiteral("largecircle.fill.circle"));
    EXPECT_EQ(OpenTypeFeatures::symbol(true, false), QStringLiteral("circle"));
    EXPECT_EQ(OpenTypeFeatures::symbol(false, true), QStringLiteral("checkmark.square.fill"));
    EXPECT_EQ(OpenTypeFeatures::symbol(false, false), QStringLiteral("square"));

    using Shown = OpenTypeFeatures::Shown;
    const QList<Feature> some { { 1, QStringLiteral("Ligatures"), false, { { 2, QStringLiteral("C") } } } };
    const OpenTypeFeatures::Enabled leftover { { 35, 2 } };
    struct Case {
        const char* name;
        bool loaded;
        QList<Feature> features;
        OpenTypeFeatures::Enabled enabled;
        Shown shown;
    };
    // Until the features are read, only the loading text shows. Once they are read, an empty list
    // shows the empty text even when settings are left over. Any setting enables the reset button,
    // even one such as (35, 2) that belongs to no feature shown.
    const Case cases[] = {
        { "not read yet", false, {}, {}, { .loadingText = true } },
        { "no features", true, {}, {}, { .emptyText = true } },
        { "no features, settings left from another face", true, {}, leftover, { .emptyText = true } },
        { "features, nothing on", true, some, {}, { .features = true } },
        { "features, a setting on", true, some, leftover, { .features = true, .resetButton = true } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(OpenTypeFeatures::shown(c.loaded, c.features, c.enabled), c.shown) << c.name;
}

// The glyphs HarfBuzz makes of a text in the fixture with these settings.
unsigned glyphCount(const QString& text, const FaceRenderer::FeatureValues& settings)
{
    // The fixture is read straight with HarfBuzz, apart from the panel code, so the count reflects
    // only the settings passed in.
    hb_blob_t* blob = hb_blob_create_from_file(featuresFixture().toLocal8Bit().constData());
    hb_face_t* face = hb_face_create(blob, 0);
    hb_font_t* font = hb_font_create(face);
    hb_buffer_t* buffer = hb_buffer_create();
    // Offset 0 and length -1 add the whole text as the item to shape.
    hb_buffer_add_utf16(buffer, reinterpret_cast<const uint16_t*>(text.utf16()), static_cast<int>(text.size()), 0, -1);
    // Direction, script and language are guessed from the text, as shaping needs them set.
    hb_buffer_guess_segment_properties(buffer);
    std::vector<hb_feature_t> features;
    // Each setting applies to the whole buffer, with the 4-character key as the tag and the value
    // as its value.
    for (auto it = settings.cbegin(); it != settings.cend(); ++it)
        features.push_back({ hb_tag_from_string(it.key().constData(), 4), it.value(), HB_FEATURE_GLOBAL_START,
            HB_FEATURE_GLOBAL_END });
    hb_shape(font, buffer, features.data(), static_cast<unsigned>(features.size()));
    // The buffer length after shaping is the glyph count, so a ligated "fi" counts 1.
    const unsigned count = hb_buffer_get_length(buffer);
    hb_buffer_destroy(buffer);
    hb_font_destroy(font);
    hb_face_destroy(face);
    hb_blob_destroy(blob);
    return count;
}

TEST(OpenTypeFeatures, readsTheFixturesFeatures)
{
    const OpenTypeFeatures::Loaded loaded
        = OpenTypeFeatures::load(featureFace(QStringLiteral("GlyphoraFeatures-Regular"), featuresFixture()));
    // The face must be opened from this file before its features can be checked.
    EXPECT_TRUE(loaded.face.isValid());
    QList<std::pair<qint64, QString>> types;
    for (const Feature& feature : loaded.features)
        types.append({ feature.id, feature.name });
    // The expected list is in the order load returns it; sets, variant and alternates below are
    // taken by index from this order.
    const QList<std::pair<qint64, QString>> expected = {
        { 1, QStringLiteral("Ligatures") },
        { 6, QStringLiteral("Espacement des chiffres") },
        { 21, QStringLiteral("Casse des chiffres") },
        { 33, QStringLiteral("Disposition sensible à la casse") }, // cpsp, from GPOS
        { 35, QStringLiteral("Jeux stylistiques") },
        { tag("cv01"), QStringLiteral("Single-storey g") },
        { tag("salt"), QStringLiteral("Variantes stylistiques") },
    };
    EXPECT_EQ(types, expected);
    const Feature& sets = loaded.features.at(4);
    // A selector name the font gives for a stylistic set is used as it stands.
    EXPECT_EQ(sets.selectors.at(0), (Option { 2, QStringLiteral("Rounded forms"), false }));
    const Feature& variant = loaded.features.at(5);
    EXPECT_TRUE(variant.exclusive);
    // A feature with a single on/off state gets two options, the off one flagged, named
    // "Désactivée" and "Activée".
    EXPECT_EQ(variant.selectors,
        (QList<Option> { { 0, QStringLiteral("Désactivée"), true }, { 1, QStringLiteral("Activée"), false } }));
    const Feature& alternates = loaded.features.at(6);
    // Three alternates give the off option plus Option 1 to Option 3.
    EXPECT_EQ(alternates.selectors,
        (QList<Option> { { 0, QStringLiteral("Désactivée"), true }, { 1, QStringLiteral("Option 1"), false },
            { 2, QStringLiteral("Option 2"), false }, { 3, QStringLiteral("Option 3"), false } }));

    // A face without features still loads as valid, which keeps "no features" apart from a face
    // that failed to open.
    const OpenTypeFeatures::Loaded plain = OpenTypeFeatures::load(
        featureFace(QStringLiteral("GlyphoraFixture-Regular"), Sandbox::fixture(QStringLiteral("plain-regular.ttf"))));
    EXPECT_TRUE(plain.face.isValid());
    EXPECT_TRUE(plain.features.isEmpty());
}

TEST(OpenTypeFeatures, ligaturesOffShapeFiAsTwoGlyphs)
{
    const Feature ligatures { 1, QStringLiteral("Ligatures"), false,
        { { 2, QStringLiteral("Ligatures courantes"), true }, { 3, QStringLiteral("Sans ligatures courantes") } } };
    OpenTypeFeatures::Enabled enabled;
    // With no settings, HarfBuzz shapes "fi" in this fixture as a single glyph.
    EXPECT_EQ(glyphCount(QStringLiteral("fi"), OpenTypeFeatures::settings(enabled)), 1u);
    OpenTypeFeatures::toggle(enabled, ligatures, ligatures.selectors.at(1));
    // Turning on "Sans ligatures courantes" becomes the single setting liga=0, which breaks the
    // ligature into two glyphs.
    EXPECT_EQ(OpenTypeFeatures::settings(enabled), (FaceRenderer::FeatureValues { { "liga", 0 } }));
    EXPECT_EQ(glyphCount(QStringLiteral("fi"), OpenTypeFeatures::settings(enabled)), 2u);
    // Settings standing for nothing add none.
    enabled.insert({ 11, 0 });
    // These identifier pairs have no tag in settings(), so the result stays the single liga
    // setting.
    enabled.insert({ 999, 1 });
    EXPECT_EQ(OpenTypeFeatures::settings(enabled), (FaceRenderer::FeatureValues { { "liga", 0 } }));
}

} // namespace
