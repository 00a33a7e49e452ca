// The axes of a variable face as the variable-axis panel shows them: which raw axes are usable, the tag
// as text, the value labels, values kept across faces, and the axes read from the fixtures.
#include "core/VariationAxes.h"

#include "Sandbox.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using AxisRow = VariationAxisReader::RawAxis;
// Tags are four ASCII characters packed with the first one in the high byte, which is how
// tagString and tagBytes below read them back.
constexpr quint32 kWeight = 0x77676874; // wght
constexpr quint32 kWidth = 0x77647468; // wdth

// Only the name, file path and variable flag are set; every other field of the record keeps its
// default.
FontRecord axesFace(const QString& postScriptName, const QString& filePath)
{
    FontRecord record;
    record.postScriptName = postScriptName;
    record.filePath = filePath;
    record.isVariable = true;
    return record;
}

// usable keeps a raw axis only when it has a tag, a minimum, a maximum and a default, and the
// minimum is below the maximum. A NaN minimum also rejects the row. A default outside the range is
// kept as given, a missing name becomes Axe, and the rows that survive keep their order.
TEST(VariationAxes, usableAxesInTheFontsOrder)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const QList<AxisRow> raw = {
        { kWeight, QStringLiteral("Weight"), 100, 900, 400 },
        { std::nullopt, QStringLiteral("No tag"), 0, 1, 0 },
        { 0x74657374, QStringLiteral("No minimum"), std::nullopt, 1, 0 },
        { 0x74657375, QStringLiteral("No maximum"), 0, std::nullopt, 0 },
        { 0x74657376, QStringLiteral("No default"), 0, 1, std::nullopt },
        { 0x666C6174, QStringLiteral("Flat"), 50, 50, 50 }, // max = min
        { 0x696E7672, QStringLiteral("Inverted"), 10, 5, 7 },
        { 0x6E616E21, QStringLiteral("NaN"), nan, 1, 0 },
        { kWidth, std::nullopt, 75, 125, 100 }, // nameless
        { 0x4F555453, QStringLiteral("Default outside"), 0, 10, 20 },
    };
    const QList<VariationAxes::Axis> expected = {
        { kWeight, QStringLiteral("Weight"), 100, 900, 400 },
        { kWidth, QStringLiteral("Axe"), 75, 125, 100 },
        { 0x4F555453, QStringLiteral("Default outside"), 0, 10, 20 },
    };
    EXPECT_EQ(VariationAxes::usable(raw), expected);
}

TEST(VariationAxes, tagsAndValueLabels)
{
    const std::pair<quint32, const char*> tags[]
        = { { kWeight, "wght" }, { 0x77676880, "????" }, { 0x80676874, "????" }, { 0x6F707A20, "opz " } };
    for (const auto& [id, text] : tags)
        EXPECT_EQ(VariationAxes::tagString(id), QLatin1String(text)) << std::hex << id;
    EXPECT_EQ(VariationAxes::tagBytes(kWeight), QByteArray("wght"));
    EXPECT_EQ(VariationAxes::tagBytes(0x77676880), QByteArray("wgh\x80"));

    // valueLabel rounds to the nearest whole number with no decimals: 399.6 gives 400, 0.4 gives
    // 0, 87.5 gives 88 and -12.2 gives -12.
    const std::pair<double, const char*> labels[]
        = { { 400, "400" }, { 399.6, "400" }, { 0.4, "0" }, { 1, "1" }, { 87.5, "88" }, { -12.2, "-12" } };
    for (const auto& [value, text] : labels)
        EXPECT_EQ(VariationAxes::valueLabel(value), QLatin1String(text)) << value;
}

// Values map tags to numbers and are not tied to one face, so a value set on one face carries over
// to the next face that shares the tag.
TEST(VariationAxes, valuesArePerTagAndKeptAcrossFaces)
{
    const QList<VariationAxes::Axis> first = { { kWeight, QStringLiteral("Weight"), 100, 900, 400 } };
    const QList<VariationAxes::Axis> second = {
        { kWeight, QStringLiteral("Weight"), 200, 800, 500 },
        { kWidth, QStringLiteral("Width"), 75, 125, 100 },
    };
    VariationAxes::Values values;
    VariationAxes::fillDefaults(values, first);
    EXPECT_EQ(values, (VariationAxes::Values { { kWeight, 400 } }));
    values[kWeight] = 650;
    // The next face shares wght: it keeps 650; wdth is new and starts at its default.
    VariationAxes::fillDefaults(values, second);
    EXPECT_EQ(values, (VariationAxes::Values { { kWeight, 650 }, { kWidth, 100 } }));
    // variations turns the listed axes into text tags, each paired with its current value.
    EXPECT_EQ(
        VariationAxes::variations(second, values), (FaceRenderer::AxisValues { { "wght", 650 }, { "wdth", 100 } }));

    // Reset: the listed axes only.
    values[kWidth] = 80;
    // reset restores only the axes it is given: wght returns to 400 from the first face, while
    // wdth, which is not in that list, keeps 80.
    VariationAxes::reset(values, first);
    EXPECT_EQ(values, (VariationAxes::Values { { kWeight, 400 }, { kWidth, 80 } }));

    // An axis without a value reads its default.
    EXPECT_EQ(VariationAxes::value({}, second.at(1)), 100);
}

// load opens the record's file. A variable fixture yields its axes, a static face yields a valid
// face with no axes, and a missing file yields an invalid face with no axes.
TEST(VariationAxes, readsTheFixtures)
{
    const VariationAxes::Loaded named = VariationAxes::load(axesFace(
        QStringLiteral("GlyphoraVariable-Bold"), Sandbox::fixture(QStringLiteral("variable-named-instances.ttf"))));
    EXPECT_TRUE(named.face.isValid());
    EXPECT_EQ(named.axes, (QList<VariationAxes::Axis> { { kWeight, QStringLiteral("Weight"), 100, 900, 400 } }));

    const VariationAxes::Loaded two = VariationAxes::load(axesFace(QStringLiteral("GlyphoraStretch-Regular"),
        Sandbox::fixturesFolder() + QStringLiteral("/fonts-extra/variable-weight-width.ttf")));
    EXPECT_EQ(two.axes,
        (QList<VariationAxes::Axis> {
            { kWeight, QStringLiteral("Weight"), 100, 900, 400 }, { kWidth, QStringLiteral("Width"), 75, 125, 100 } }));

    const VariationAxes::Loaded plain = VariationAxes::load(
        axesFace(QStringLiteral("GlyphoraFixture-Regular"), Sandbox::fixture(QStringLiteral("plain-regular.ttf"))));
    EXPECT_TRUE(plain.face.isValid());
    EXPECT_TRUE(plain.axes.isEmpty());

    const VariationAxes::Loaded missing
        = VariationAxes::load(axesFace(QStringLiteral("Nowhere-Regular"), Sandbox::fixturesFolder() + "/missing.ttf"));
    EXPECT_FALSE(missing.face.isValid());
    EXPECT_TRUE(missing.axes.isEmpty());
}

} // namespace
