/*
 * Checks the similar-fonts panel over seven faces with hand-made two-dimensional fingerprints. It
 * covers the percentage mapping, which faces become rows and in what order, the Latin-only switch
 * and its stored setting, the sample text, the panel's modes, and a click that selects a face. It
 * also checks that changes made within one turn of the event loop search only once. SetUp installs
 * the records and prepares the vectors, and each test gives the vectors to the index itself.
 * makePanel builds a panel for one face, reading the switch from the fixture's settings.
 */
#include "ui/inspector/SimilarFontsPanel.h"
#include "app/Browsing.h"

#include "app/LibraryState.h"
#include "core/ScriptCoverage.h"
#include "render/FaceRenderer.h"
#include "render/SampleRenderQueue.h"
#include "similarity/FingerprintIndex.h"
#include "ui/inspector/Section2.h"
#include "ui/inspector/SimilarFontRow.h"
#include "ui/panes/QueuedSampleLabel.h"
#include "ui/widgets/HoverAnchor.h"
#include "ui/widgets/HoverHelp.h"
#include "ui/widgets/Styles.h"

#include "../../app/LibraryTestSupport.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include <cmath>
#include <limits>

using library_test::Face;

namespace {

// A unit vector whose dot product with (1, 0) is exactly `score`.
QList<float> scoring(float score)
{
    // Against SourceSans-Regular's (1, 0) the likeness equals score. For 0.675 this is (0.675,
    // about 0.738).
    return { score, std::sqrt(1 - score * score) };
}

class SimilarFontsPanelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        state = fixture.make();
        // Naskh covers Arabic plus the lowest coverage bit; Unmeasured gets no vector in the list
        // below.
        const quint64 arabic = ScriptCoverage::bit(QStringLiteral("arabic")).value();
        AppStateLibraryTestAccess::install(*state,
            library_test::records({
                Face { .family = QStringLiteral("Source Sans") },
                Face { .family = QStringLiteral("Source Sans"), .style = QStringLiteral("Bold"), .cssWeight = 700 },
                Face { .family = QStringLiteral("Near Serif") },
                Face { .family = QStringLiteral("Near Serif"), .style = QStringLiteral("Italic"), .italic = true },
                Face { .family = QStringLiteral("Far Grotesk") },
                Face { .family = QStringLiteral("Naskh"), .scriptMask = arabic | 1 },
                Face { .family = QStringLiteral("Unmeasured") },
            }));
        vectors = {
            { QStringLiteral("SourceSans-Regular"), scoring(1) },
            { QStringLiteral("SourceSans-Bold"), scoring(1) },
            { QStringLiteral("NearSerif-Regular"), scoring(0.675f) },
            { QStringLiteral("NearSerif-Italic"), scoring(0.935f) },
            { QStringLiteral("FarGrotesk-Regular"), scoring(0.2f) },
            { QStringLiteral("Naskh-Regular"), scoring(1) },
        };
    }

    std::unique_ptr<SimilarFontsPanel> makePanel(const QString& postScriptName = QStringLiteral("SourceSans-Regular"))
    {
        // The switch is stored under the panel's own key in the fixture's settings, so each new
        // panel starts from the last choice.
        const StoredSwitch latinOnly { &fixture.settings, QLatin1String(InspectorPanels::kSimilarLatinOnlyKey),
            InspectorPanels::kSimilarLatinOnlyDefault };
        return std::make_unique<SimilarFontsPanel>(state->fingerprints(), state->library(), state->browsing(),
            latinOnly, queue, *state->library().record(postScriptName));
    }

    // Runs the posted events, where the panel's queued searches and refreshes happen.
    static void settle() { QCoreApplication::processEvents(); }

    static QStringList shown(const SimilarFontsPanel& panel)
    {
        QStringList result;
        for (SimilarFontRow* row : panel.rows())
            result.append(row->postScriptName() + QLatin1Char(' ') + row->percentageText());
        return result;
    }

    library_test::StateFixture fixture;
    std::unique_ptr<AppState> state;
    FaceRenderer renderer;
    SampleRenderQueue queue { renderer };
    FingerprintIndex::Vectors vectors;
};

TEST_F(SimilarFontsPanelTest, theLikenessIsShownAsAPercentage)
{
    // The cases follow max(0, score − 0.35) / 0.65: 0.675 gives 0.325 / 0.65 = 50, and 1 gives
    // 100. Scores at or below 0.35, NaN and both infinities give 0.
    const std::pair<float, int> cases[] = {
        { 1.0f, 100 },
        { 0.675f, 50 },
        { 0.35f, 0 },
        { 0.2f, 0 },
        { -1.0f, 0 },
        { std::numeric_limits<float>::quiet_NaN(), 0 },
        { -std::numeric_limits<float>::infinity(), 0 },
        { std::numeric_limits<float>::infinity(), 0 },
    };
    for (const auto& [score, expected] : cases)
        EXPECT_EQ(SimilarFontsPanel::percentage(score), expected) << score;
}

TEST_F(SimilarFontsPanelTest, rowsListTheBestFaceOfEachOtherFamilyThenTheSwitch)
{
    state->fingerprints().setVectors(vectors);
    auto panel = makePanel();
    EXPECT_EQ(panel->section()->title(), QStringLiteral("POLICES SIMILAIRES"));
    ASSERT_EQ(panel->mode(), SimilarFontsPanel::Mode::results);
    // Arabic faces are left out for a Latin face while the switch is on (its default).
    EXPECT_TRUE(panel->latinOnly());
    // The other face of the same family is left out, and Near Serif appears once through its best
    // face: Italic (0.935, giving 90 %) beats Regular (0.675). Unmeasured is absent, having no
    // vector.
    EXPECT_EQ(shown(*panel),
        QStringList({ QStringLiteral("NearSerif-Italic 90 %"), QStringLiteral("FarGrotesk-Regular 0 %") }));
    EXPECT_FALSE(panel->latinToggle()->isHidden());
    EXPECT_EQ(panel->latinToggle()->text(), QStringLiteral("Écarter les polices non latines"));
    HoverAnchor* help = HoverHelp::anchorOf(panel->latinToggle());
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->title(), QStringLiteral("Écritures non latines"));

    // Off: the Arabic family comes back at once, and the choice is kept for every panel.
    panel->latinToggle()->click();
    EXPECT_FALSE(panel->latinOnly());
    EXPECT_EQ(fixture.settings.boolean(QStringLiteral("similarLatinOnly")), false);
    // Rows go by score: Naskh's 1 comes first once the switch is off.
    EXPECT_EQ(shown(*panel),
        QStringList({ QStringLiteral("Naskh-Regular 100 %"), QStringLiteral("NearSerif-Italic 90 %"),
            QStringLiteral("FarGrotesk-Regular 0 %") }));
    EXPECT_FALSE(makePanel(QStringLiteral("NearSerif-Regular"))->latinOnly());
}

TEST_F(SimilarFontsPanelTest, theSampleIsHamburgUnlessThePreviewTextIsEmpty)
{
    state->fingerprints().setVectors(vectors);
    // A preview text of only a space still counts as not empty for the sample, which stays
    // "Hamburg".
    state->browsing().setPreviewText(QStringLiteral(" "));
    auto panel = makePanel();
    ASSERT_FALSE(panel->rows().isEmpty());
    QueuedSampleLabel* sample = panel->rows().first()->sampleLabel();
    EXPECT_EQ(sample->text(), QStringLiteral("Hamburg"));
    EXPECT_EQ(sample->postScriptName(), QStringLiteral("NearSerif-Italic"));
    EXPECT_EQ(sample->pixelSize(), 17);
    // The family and the percentage are drawn in the label hierarchy's tones, not a button's text colour.
    const SimilarFontRow* row = panel->rows().first();
    EXPECT_EQ(row->familyLabel()->text(), QStringLiteral("Near Serif"));
    EXPECT_EQ(row->familyLabel()->palette().color(row->familyLabel()->foregroundRole()),
        Styles::secondaryLabel(panel->palette()));
    EXPECT_EQ(row->percentageLabel()->palette().color(row->percentageLabel()->foregroundRole()),
        Styles::secondaryLabel(panel->palette()));

    state->browsing().setPreviewText(QString());
    settle();
    // With an empty preview text, each sample shows its own family's name.
    EXPECT_EQ(panel->rows().first()->sampleLabel()->text(), QStringLiteral("Near Serif"));
}

TEST_F(SimilarFontsPanelTest, buildingComesFirstThenTheInvitationThenTheResults)
{
    auto panel = makePanel();
    // No vector at all: the invitation, even for a face others could be compared with.
    EXPECT_EQ(panel->mode(), SimilarFontsPanel::Mode::invitation);
    EXPECT_EQ(panel->analyzeButton()->text(), QStringLiteral("Analyser ma bibliothèque"));

    state->fingerprints().setVectors(vectors);
    settle();
    EXPECT_EQ(panel->mode(), SimilarFontsPanel::Mode::results);

    // A build over faces without vectors (their files do not exist, so none is made) wins over the results.
    // Such a build may end before build() returns, so the panel is looked at the moment it starts.
    std::optional<SimilarFontsPanel::Mode> modeWhileBuilding;
    int progressWhileBuilding = -1;
    const QMetaObject::Connection watch
        = QObject::connect(&state->fingerprints(), &FingerprintIndex::isBuildingChanged, panel.get(), [&] {
              if (!state->fingerprints().isBuilding() || modeWhileBuilding)
                  return;
              panel->setRecord(*state->library().record(QStringLiteral("NearSerif-Regular")));
              modeWhileBuilding = panel->mode();
              progressWhileBuilding = panel->progressBar()->value();
          });
    QCoro::waitFor(state->fingerprints().build(state->library().allRecords()));
    QObject::disconnect(watch);
    EXPECT_EQ(modeWhileBuilding, SimilarFontsPanel::Mode::building);
    EXPECT_EQ(progressWhileBuilding, 0);
    settle();
    EXPECT_EQ(panel->mode(), SimilarFontsPanel::Mode::results);
    // The build made no vector, so the earlier ones are used: from NearSerif-Regular, 0.675 gives
    // 50 %.
    EXPECT_TRUE(shown(*panel).contains(QStringLiteral("SourceSans-Regular 50 %")));

    // A face without a vector of its own finds nothing; the switch goes with the rows.
    panel->setRecord(*state->library().record(QStringLiteral("Unmeasured-Regular")));
    // Unmeasured has no vector, so the panel shows the no-match text and no rows.
    EXPECT_EQ(panel->mode(), SimilarFontsPanel::Mode::noMatch);
    EXPECT_EQ(panel->noMatchLabel()->text(), QStringLiteral("Aucune correspondance trouvée."));
    EXPECT_TRUE(panel->rows().isEmpty());
}

TEST_F(SimilarFontsPanelTest, aClickSelectsThatFamilyAndExactlyThatFace)
{
    state->fingerprints().setVectors(vectors);
    auto panel = makePanel();
    panel->resize(300, 400);
    panel->show();
    ASSERT_FALSE(panel->rows().isEmpty());
    SimilarFontRow* row = panel->rows().first();
    // The first row is NearSerif-Italic, the best match, and a click on its centre selects both
    // that family and that face.
    QTest::mouseClick(row, Qt::LeftButton, {}, row->rect().center());
    EXPECT_EQ(state->browsing().selectedFamily(), QStringLiteral("Near Serif"));
    EXPECT_EQ(state->browsing().selectedFace(), QStringLiteral("NearSerif-Italic"));
}

TEST_F(SimilarFontsPanelTest, changesInOneTurnSearchOnce)
{
    state->fingerprints().setVectors(vectors);
    auto panel = makePanel();
    const qint64 before = panel->searchCount();
    // Four changes before any event is run: the preview text, the vectors twice, and the library
    // with one more family.
    state->browsing().setPreviewText(QStringLiteral("Autre"));
    state->fingerprints().setVectors({});
    state->fingerprints().setVectors(vectors);
    AppStateLibraryTestAccess::install(
        *state, state->library().allRecords() + library_test::records({ Face { .family = QStringLiteral("Late") } }));
    settle();
    EXPECT_EQ(panel->searchCount(), before + 1);
    // A repaint alone starts no search.
    panel->update();
    settle();
    EXPECT_EQ(panel->searchCount(), before + 1);
}

} // namespace
