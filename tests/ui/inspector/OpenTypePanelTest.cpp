// The OpenType panel over the opentype-features fixture: the types it lists, the rows and their symbols
// as they are clicked, the reset button, the preview's settings (fi drawn as one glyph or two), and the
// settings kept from one face to the next.
#include "ui/inspector/OpenTypePanel.h"

#include "render/FaceRenderer.h"
#include "render/SampleRenderQueue.h"
#include "ui/inspector/Section2.h"
#include "ui/panes/QueuedSampleLabel.h"
#include "ui/widgets/LinkButton.h"

#include "Eventually.h"
#include "Sandbox.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QSemaphore>
#include <QTest>

#include <memory>

namespace {

using OpenTypeFeatureCatalog::tag;

// The face whose fixture file declares OpenType features; over it the panel lists seven features.
FontRecord withFeatures()
{
    FontRecord record;
    record.postScriptName = QStringLiteral("GlyphoraFeatures-Regular");
    record.family = QStringLiteral("Glyphora Features");
    record.filePath = Sandbox::fixturesFolder() + QStringLiteral("/fonts-extra/opentype-features.ttf");
    return record;
}

// A face from the plain fixture, which the panel reads as declaring no feature, so it shows only
// its empty text.
FontRecord withoutFeatures()
{
    FontRecord record;
    record.postScriptName = QStringLiteral("GlyphoraFixture-Regular");
    record.family = QStringLiteral("Glyphora Fixture");
    record.filePath = Sandbox::fixture(QStringLiteral("plain-regular.ttf"));
    return record;
}

// Returns the "symbol" property of the row's optionSymbol label, e.g. "square", "circle" or
// "checkmark.square.fill". It returns an empty string when the label is missing, so a row without
// a symbol fails the comparison instead of crashing.
QString symbolOf(QAbstractButton* row)
{
    auto* symbol = row->findChild<QLabel*>(QStringLiteral("optionSymbol"));
    return symbol ? symbol->property("symbol").toString() : QString();
}

// Holds one panel at a time with the renderer and queue its preview draws through; reads counts
// the panel's featuresChanged signals.
class OpenTypePanelTest : public ::testing::Test {
protected:
    // Replaces any earlier panel with one for the record. The loader does the reading: the real
    // reader by default, or a test's own that holds the reading back or rewrites its result.
    // Counting featuresChanged starts only after the constructor, so showFace relies on the count
    // and waitForFeatures polls loaded() instead.
    OpenTypePanel& make(const FontRecord& record, OpenTypePanel::Loader loader = &OpenTypeFeatures::load)
    {
        panel = std::make_unique<OpenTypePanel>(record, queue, nullptr, std::move(loader));
        QObject::connect(panel.get(), &OpenTypePanel::featuresChanged, [this] { ++reads; });
        // Sized and shown so that isVisible() on its labels, frame and reset button reflects the
        // panel's own choices.
        panel->resize(300, 900);
        panel->show();
        return *panel;
    }
    // The first reading may even end within the constructor, when the worker is quicker than the await.
    void waitForFeatures()
    {
        // The ASSERT only leaves this helper, not the test. processEvents then lets the updates
        // queued with the result reach the widgets.
        ASSERT_TRUE(QTest::qWaitFor([this] { return panel->loaded(); }, kEventuallyMs));
        QApplication::processEvents();
    }
    void showFace(const FontRecord& record)
    {
        // Taken before setRecord, so the wait below ends only on the reading this switch starts,
        // not on an earlier one.
        const int before = reads;
        panel->setRecord(record);
        // The loading text does not come back while the next face is read.
        EXPECT_FALSE(panel->loadingLabel()->isVisible());
        ASSERT_TRUE(QTest::qWaitFor([&] { return reads > before; }, kEventuallyMs));
        QApplication::processEvents();
    }
    // Looks a row up by feature type and selector. A missing row marks the test failed without
    // stopping it and names the pair.
    QAbstractButton* row(qint64 type, qint64 selector) const
    {
        QAbstractButton* found = panel->optionRow(type, selector);
        EXPECT_NE(found, nullptr) << type << "/" << selector;
        return found;
    }

    FaceRenderer renderer;
    // Built after renderer, which it refers to, since members are initialised in declaration
    // order.
    SampleRenderQueue queue { renderer };
    // Declared last but one, so it is destroyed before the queue and renderer it was given.
    std::unique_ptr<OpenTypePanel> panel;
    int reads = 0;
};

TEST_F(OpenTypePanelTest, listsTheFacesFeaturesWithNothingOnAtFirst)
{
    // The loader waits on this semaphore, so the loading text and hidden preview can be checked
    // before any feature exists.
    QSemaphore reading;
    OpenTypePanel& features = make(withFeatures(), [&reading](const FontRecord& record) {
        reading.acquire();
        return OpenTypeFeatures::load(record);
    });
    EXPECT_EQ(features.section()->title(), QStringLiteral("OPENTYPE"));
    EXPECT_TRUE(features.loadingLabel()->isVisible());
    EXPECT_EQ(features.loadingLabel()->text(), QStringLiteral("Lecture des fonctionnalités…"));
    EXPECT_FALSE(features.previewFrame()->isVisible());
    reading.release();
    waitForFeatures();
    EXPECT_FALSE(features.loadingLabel()->isVisible());
    EXPECT_FALSE(features.emptyLabel()->isVisible());
    EXPECT_TRUE(features.previewFrame()->isVisible());
    EXPECT_FALSE(features.resetButton()->isVisible());
    ASSERT_EQ(features.features().size(), 7);
    EXPECT_EQ(features.preview()->text(), QStringLiteral("fi fl ffi 1/2 0123 Th st"));
    EXPECT_EQ(features.preview()->pixelSize(), OpenTypePanel::kPreviewSize);

    // Even the default options show off: the set is empty and the face's defaults apply.
    QAbstractButton* common = row(1, 2);
    // Row 1/2 is a default option: it stays unselected ("square") yet carries the visible "défaut"
    // badge, while 1/3 has no badge or a hidden one.
    EXPECT_EQ(symbolOf(common), QStringLiteral("square"));
    ASSERT_NE(common->findChild<QLabel*>(QStringLiteral("optionDefault")), nullptr);
    EXPECT_EQ(common->findChild<QLabel*>(QStringLiteral("optionDefault"))->text(), QStringLiteral("défaut"));
    EXPECT_TRUE(common->findChild<QLabel*>(QStringLiteral("optionDefault"))->isVisibleTo(common));
    const QLabel* notDefault = row(1, 3)->findChild<QLabel*>(QStringLiteral("optionDefault"));
    EXPECT_TRUE(!notDefault || !notDefault->isVisibleTo(row(1, 3)));
    EXPECT_EQ(symbolOf(row(6, 0)), QStringLiteral("circle"));
    EXPECT_EQ(row(35, 2)->findChild<QLabel*>(QStringLiteral("optionName"))->text(), QStringLiteral("Rounded forms"));
    // Feature types are numbers, or four-letter tags turned into numbers by tag(); the fixture
    // lists salt option 3 but no ccmp row.
    EXPECT_NE(panel->optionRow(tag("salt"), 3), nullptr);
    EXPECT_EQ(panel->optionRow(tag("ccmp"), 1), nullptr);
    // With nothing enabled, the font handed to the preview carries no feature value at all.
    EXPECT_TRUE(features.featuredFont(26).features.isEmpty());
}

TEST_F(OpenTypePanelTest, clickingRowsSwitchesSettingsAndTheResetButtonFollows)
{
    OpenTypePanel& features = make(withFeatures());
    waitForFeatures();
    using Enabled = OpenTypeFeatures::Enabled;
    // One click: the row clicked, the enabled list expected afterwards, and the symbols some rows
    // must then show.
    struct Step {
        qint64 type;
        qint64 selector;
        Enabled enabled;
        QList<std::tuple<qint64, qint64, const char*>> symbols;
    };
    const qint64 salt = tag("salt");
    // salt's options exclude each other: 1 then 3 moves the choice, and clicking 3 again clears
    // it. 35/2 and 1/3 toggle on their own and combine, listed in click order.
    const Step steps[] = {
        { salt, 1, { { salt, 1 } }, { { salt, 1, "largecircle.fill.circle" }, { salt, 2, "circle" } } },
        { salt, 3, { { salt, 3 } }, { { salt, 1, "circle" }, { salt, 3, "largecircle.fill.circle" } } },
        { salt, 3, {}, { { salt, 3, "circle" } } },
        { 35, 2, { { 35, 2 } }, { { 35, 2, "checkmark.square.fill" } } },
        { 1, 3, { { 35, 2 }, { 1, 3 } }, { { 35, 2, "checkmark.square.fill" }, { 1, 3, "checkmark.square.fill" } } },
        { 35, 2, { { 1, 3 } }, { { 35, 2, "square" }, { 1, 3, "checkmark.square.fill" } } },
        { 1, 3, {}, { { 1, 3, "square" } } },
    };
    for (const Step& step : steps) {
        QTest::mouseClick(row(step.type, step.selector), Qt::LeftButton);
        EXPECT_EQ(features.enabled(), step.enabled);
        for (const auto& [type, selector, symbol] : step.symbols)
            EXPECT_EQ(symbolOf(row(type, selector)), QLatin1String(symbol)) << type << "/" << selector;
        // Shown from the first setting on until none is left.
        EXPECT_EQ(features.resetButton()->isVisible(), !step.enabled.isEmpty());
    }

    // The preview's request shows what the two rows set: 1/3 gives liga 0 and 6/0 gives tnum 1.
    QTest::mouseClick(row(1, 3), Qt::LeftButton);
    QTest::mouseClick(row(6, 0), Qt::LeftButton);
    EXPECT_TRUE(features.resetButton()->isVisible());
    EXPECT_EQ(features.preview()->request()->features, (FaceRenderer::FeatureValues { { "liga", 0 }, { "tnum", 1 } }));
    // Reset empties the list, hides itself and unticks every row.
    QTest::mouseClick(features.resetButton(), Qt::LeftButton);
    EXPECT_TRUE(features.enabled().isEmpty());
    EXPECT_FALSE(features.resetButton()->isVisible());
    EXPECT_EQ(symbolOf(row(1, 3)), QStringLiteral("square"));
}

TEST_F(OpenTypePanelTest, theLigatureOffSettingDrawsFiAsTwoGlyphs)
{
    OpenTypePanel& features = make(withFeatures());
    waitForFeatures();
    // f + i are 500 units each, the f_i ligature 700.
    FaceRenderer::Request request = features.featuredFont(100);
    request.text = QStringLiteral("fi");
    EXPECT_NEAR(renderer.measure(request).advance, 70, 0.5);
    QTest::mouseClick(row(1, 3), Qt::LeftButton);
    // Taken again after the click, since the earlier request keeps the settings it was made with.
    request = features.featuredFont(100);
    request.text = QStringLiteral("fi");
    EXPECT_NEAR(renderer.measure(request).advance, 100, 0.5);
}

TEST_F(OpenTypePanelTest, settingsStayAcrossFacesButAFaceWithoutFeaturesShowsOnlyTheEmptyText)
{
    OpenTypePanel& features = make(withFeatures());
    waitForFeatures();
    // Two settings made on the first face: 35/2 (ss01 in the values below) and salt 2.
    QTest::mouseClick(row(35, 2), Qt::LeftButton);
    QTest::mouseClick(row(tag("salt"), 2), Qt::LeftButton);

    showFace(withoutFeatures());
    EXPECT_TRUE(features.features().isEmpty());
    EXPECT_TRUE(features.emptyLabel()->isVisible());
    EXPECT_EQ(features.emptyLabel()->text(), QStringLiteral("Cette police ne déclare aucune fonctionnalité OpenType."));
    EXPECT_FALSE(features.previewFrame()->isVisible());
    EXPECT_FALSE(features.resetButton()->isVisible());
    EXPECT_FALSE(features.loadingLabel()->isVisible());
    // The face without features hides the rows and reset button, but both settings are still held.
    EXPECT_EQ(features.enabled().size(), 2);

    showFace(withFeatures());
    EXPECT_TRUE(features.resetButton()->isVisible());
    EXPECT_EQ(symbolOf(row(35, 2)), QStringLiteral("checkmark.square.fill"));
    // Back on the first face, both settings return in the order they were made.
    EXPECT_EQ(features.featuredFont(26).features, (FaceRenderer::FeatureValues { { "ss01", 1 }, { "salt", 2 } }));
}

// Stepping through the library rebuilt every feature block and row at each face (most of the widgets the
// inspector made per switch): the blocks and rows are kept and refilled.
TEST_F(OpenTypePanelTest, anotherFaceRefillsTheBlocksAndRowsWithoutMakingWidgets)
{
    // The same file under another PostScript name, so the loader below can tell the two readings
    // apart while both succeed.
    FontRecord other = withFeatures();
    other.postScriptName = QStringLiteral("Other-Regular");
    // A single feature, type 36, with two options; option 0 is marked as the default.
    const OpenTypeFeatures::Feature few { 36, QStringLiteral("Variantes contextuelles"), false,
        { { 0, QStringLiteral("Variantes contextuelles"), true },
            { 1, QStringLiteral("Sans variantes contextuelles") } } };
    OpenTypePanel& features = make(withFeatures(), [few](const FontRecord& record) {
        OpenTypeFeatures::Loaded loaded = OpenTypeFeatures::load(record);
        if (record.postScriptName == QLatin1String("Other-Regular"))
            loaded.features = { few };
        return loaded;
    });
    waitForFeatures();
    // Every descendant widget after the first face; each later face must leave this count
    // unchanged.
    const qsizetype made = features.findChildren<QWidget*>().size();

    showFace(other);
    EXPECT_EQ(features.findChildren<QWidget*>().size(), made);
    // The second face has no 6/0 row, so the lookup no longer finds it even though its widget is
    // kept.
    EXPECT_EQ(features.optionRow(6, 0), nullptr);
    ASSERT_NE(row(36, 1), nullptr);
    EXPECT_TRUE(row(36, 1)->isVisible());
    EXPECT_EQ(row(36, 1)->findChild<QLabel*>(QStringLiteral("optionName"))->text(),
        QStringLiteral("Sans variantes contextuelles"));
    EXPECT_TRUE(row(36, 0)->findChild<QLabel*>(QStringLiteral("optionDefault"))->isVisibleTo(row(36, 0)));
    QTest::mouseClick(row(36, 1), Qt::LeftButton);
    EXPECT_EQ(symbolOf(row(36, 1)), QStringLiteral("checkmark.square.fill"));

    showFace(withFeatures());
    EXPECT_EQ(features.findChildren<QWidget*>().size(), made);
    EXPECT_EQ(row(35, 2)->findChild<QLabel*>(QStringLiteral("optionName"))->text(), QStringLiteral("Rounded forms"));
    // The refilled rows show the first face's names again, and its default 1/2 stays unselected.
    EXPECT_EQ(symbolOf(row(1, 2)), QStringLiteral("square"));
}

} // namespace
