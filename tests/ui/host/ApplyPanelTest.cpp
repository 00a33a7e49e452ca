// The inspector's apply panel over fake hosts: five rows whatever runs, enabled by launches and
// terminations, and the result line of the last apply.
#include "ui/host/ApplyPanel.h"
#include "app/UserLists.h"

#include "HostFixture.h"

#include "ui/host/HostAppIcon.h"
#include "ui/inspector/Section2.h"
#include "ui/widgets/HoverHelp.h"
#include "ui/widgets/Symbols.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

using namespace host_test;

namespace {

class ApplyPanelTest : public HostFixture {
protected:
    ApplyPanelTest()
    {
        install({ { .family = QStringLiteral("Glyphora Plain") } });
        workspace.installed.insert(kResolveID, QStringLiteral("/opt/resolve/bin/resolve"));
        panel = std::make_unique<ApplyPanel>(
            state->hostBridge(), state->userLists(), record(QStringLiteral("GlyphoraPlain-Regular")));
        panel->resize(300, 400);
        panel->show();
    }

    QString help(HostApp host) const { return HoverHelp::anchorOf(panel->row(host))->detail(); }
    QList<HostApp> enabledRows() const
    {
        QList<HostApp> enabled;
        for (const HostApp host : HostApp::allCases()) {
            if (panel->row(host)->isEnabled())
                enabled.append(host);
        }
        return enabled;
    }

    std::unique_ptr<ApplyPanel> panel;
};

} // namespace

TEST_F(ApplyPanelTest, withNoHostRunningFiveRowsAreDisabledAndSayWhy)
{
    EXPECT_EQ(panel->section()->title(), QStringLiteral("APPLIQUER"));
    EXPECT_TRUE(enabledRows().isEmpty());
    struct Row {
        HostApp host;
        const char* help;
        const char* symbol; // the stand-in of an application without an icon; none when it has one
    };
    const Row rows[] = {
        { HostApp::photoshop, "Photoshop ne fonctionne pas sous Linux.", "photo" },
        { HostApp::illustrator, "Illustrator ne fonctionne pas sous Linux.", "compass.drawing" },
        { HostApp::indesign, "InDesign ne fonctionne pas sous Linux.", "newspaper" },
        { HostApp::afterEffects, "After Effects ne fonctionne pas sous Linux.", "wand.and.stars" },
        { HostApp::davinciResolve, "DaVinci Resolve n'est pas lancé : ouvrez-le pour appliquer une police.",
            "movieclapper" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.host.rawValue().toStdString());
        ASSERT_TRUE(panel->row(row.host));
        EXPECT_TRUE(panel->row(row.host)->isVisible());
        EXPECT_EQ(HoverHelp::anchorOf(panel->row(row.host))->title(), row.host.displayName());
        EXPECT_EQ(help(row.host), QString::fromUtf8(row.help));
        EXPECT_TRUE(panel->icon(row.host)->isDimmed());
        EXPECT_EQ(panel->icon(row.host)->property(Symbols::kProperty).toString(), QString::fromUtf8(row.symbol));
        EXPECT_EQ(
            panel->arrow(row.host)->property(Symbols::kProperty).toString(), QStringLiteral("arrow.right.circle.fill"));
    }
    // Resolve exists for Linux: without it the row says it is not installed.
    EXPECT_EQ(ApplyPanel::help(HostApp::davinciResolve, false, false),
        QStringLiteral("DaVinci Resolve n'est pas installé sur cet ordinateur."));
    EXPECT_FALSE(panel->resultLine()->isVisible());
    EXPECT_EQ(panel->hint()->text(),
        QStringLiteral("Sélectionnez votre texte dans l'app, puis cliquez. Vous pouvez aussi glisser la police "
                       "directement sur sa fenêtre."));
}

TEST_F(ApplyPanelTest, launchesAndTerminationsEnableAndDisableRowsAtOnce)
{
    workspace.launch(FakeWorkspace::app(40, kResolveID, QStringLiteral("/opt/resolve/bin/resolve")));
    EXPECT_EQ(enabledRows(), QList<HostApp> { HostApp::davinciResolve });
    EXPECT_FALSE(panel->icon(HostApp::davinciResolve)->isDimmed());
    EXPECT_EQ(help(HostApp::davinciResolve),
        QStringLiteral("Applique à : ") + HostApp(HostApp::davinciResolve).selectionHint());
    // Between two notifications the rows keep what the last one said.
    workspace.running.append(FakeWorkspace::app(41, kPhotoshopID));
    EXPECT_EQ(enabledRows(), QList<HostApp> { HostApp::davinciResolve });
    workspace.terminate(40);
    EXPECT_EQ(enabledRows(), QList<HostApp> { HostApp::photoshop });
    EXPECT_EQ(help(HostApp::photoshop), QStringLiteral("Applique à : calques de texte sélectionnés"));
}

TEST_F(ApplyPanelTest, aFailedApplyShowsOrangeAndAnAppliedOneGreenAndCountsAsUsed)
{
    workspace.launch(FakeWorkspace::app(41, kPhotoshopID));
    runner.setDefault(HostScriptOutcome::success(QStringLiteral("ERR|@NO_SELECTION")));
    runner.block();
    panel->row(HostApp::photoshop)->click();
    EXPECT_TRUE(panel->isWorking());
    EXPECT_TRUE(enabledRows().isEmpty());
    runner.release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !panel->isWorking(); }, kEventuallyMs));
    ASSERT_TRUE(panel->lastResult());
    EXPECT_FALSE(panel->lastResult()->isApplied());
    EXPECT_TRUE(panel->resultLine()->isVisible());
    EXPECT_EQ(
        panel->resultIcon()->property(Symbols::kProperty).toString(), QStringLiteral("exclamationmark.circle.fill"));
    EXPECT_EQ(panel->resultIcon()->property("tone").toString(), QStringLiteral("orange"));
    EXPECT_EQ(panel->resultMessage()->text(), QStringLiteral("Photoshop : Aucune sélection"));
    EXPECT_TRUE(state->userLists().recents().isEmpty());
    EXPECT_EQ(enabledRows(), QList<HostApp> { HostApp::photoshop });

    // Applied again, the failed line stays until the new result replaces it.
    runner.setDefault(HostScriptOutcome::success(QStringLiteral("OK|1")));
    runner.block();
    panel->row(HostApp::photoshop)->click();
    EXPECT_TRUE(panel->resultLine()->isVisible());
    EXPECT_EQ(panel->resultIcon()->property("tone").toString(), QStringLiteral("orange"));
    runner.release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !panel->isWorking(); }, kEventuallyMs));
    EXPECT_EQ(panel->resultIcon()->property("tone").toString(), QStringLiteral("green"));

    // Another face shown since is the one applied next.
    install({ { .family = QStringLiteral("Glyphora Plain") }, { .family = QStringLiteral("Other Face") } });
    panel->setRecord(record(QStringLiteral("OtherFace-Regular")));
    runner.block();
    panel->row(HostApp::photoshop)->click();
    runner.release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !panel->isWorking(); }, kEventuallyMs));
    EXPECT_TRUE(panel->lastResult()->isApplied());
    EXPECT_EQ(panel->resultIcon()->property(Symbols::kProperty).toString(), QStringLiteral("checkmark.circle.fill"));
    EXPECT_EQ(panel->resultIcon()->property("tone").toString(), QStringLiteral("green"));
    EXPECT_EQ(
        state->userLists().recents(), (QStringList { QStringLiteral("Other Face"), QStringLiteral("Glyphora Plain") }));
    EXPECT_TRUE(runner.sources().last().contains(QLatin1String("OtherFace-Regular")));
}

// The inspector scrolls: a click on a row must not leave the focus there, or the apply that disables the
// row would pass it on to the next control below and scroll the inspector away from the panel.
TEST_F(ApplyPanelTest, aClickedRowKeepsTheInspectorWhereItWas)
{
    QScrollArea area;
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    panel->setParent(content);
    layout->addWidget(panel.get());
    layout->addSpacing(2000);
    layout->addWidget(new QLineEdit(content));
    area.setWidget(content);
    area.setWidgetResizable(true);
    area.resize(320, 500);
    area.show();
    area.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&area));

    workspace.launch(FakeWorkspace::app(41, kPhotoshopID));
    runner.block();
    QTest::mouseClick(panel->row(HostApp::photoshop), Qt::LeftButton);
    EXPECT_TRUE(panel->isWorking());
    EXPECT_EQ(area.verticalScrollBar()->value(), 0);
    runner.release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !panel->isWorking(); }, kEventuallyMs));
    EXPECT_EQ(area.verticalScrollBar()->value(), 0);
    // The panel goes with the fixture.
    panel->setParent(nullptr);
}

// A result belongs to the face it was made for: the panel once kept showing family A's result ("Appliquée à
// 1 élément", or an error naming A) beside family B until B was applied.
TEST_F(ApplyPanelTest, aResultShowsOnlyWithTheFaceItWasMadeForWhileItIsTheLastOne)
{
    install({ { .family = QStringLiteral("Glyphora Plain") }, { .family = QStringLiteral("Other Face") } });
    const FontRecord plain = record(QStringLiteral("GlyphoraPlain-Regular"));
    const FontRecord other = record(QStringLiteral("OtherFace-Regular"));
    panel->setRecord(plain);
    workspace.launch(FakeWorkspace::app(41, kPhotoshopID));
    const auto applyShown = [&](const QString& reply) {
        runner.setDefault(HostScriptOutcome::success(reply));
        panel->row(HostApp::photoshop)->click();
        return QTest::qWaitFor([&] { return !panel->isWorking(); }, kEventuallyMs);
    };
    const auto shown = [&]() -> QString {
        if (!panel->resultLine()->isVisible())
            return QStringLiteral("none");
        return panel->resultIcon()->property("tone").toString();
    };

    ASSERT_TRUE(applyShown(QStringLiteral("OK|1")));
    EXPECT_EQ(shown(), QStringLiteral("green"));
    // Another face: no result of its own yet.
    panel->setRecord(other);
    EXPECT_EQ(shown(), QStringLiteral("none"));
    EXPECT_FALSE(panel->shownResult());
    // Back to the face applied: its result is still the last one.
    panel->setRecord(plain);
    EXPECT_EQ(shown(), QStringLiteral("green"));

    // The other face's failure is now the last result: it shows with that face only, and the first
    // face's result does not come back.
    panel->setRecord(other);
    ASSERT_TRUE(applyShown(QStringLiteral("ERR|@NO_SELECTION")));
    EXPECT_EQ(shown(), QStringLiteral("orange"));
    panel->setRecord(plain);
    EXPECT_EQ(shown(), QStringLiteral("none"));
    panel->setRecord(other);
    EXPECT_EQ(shown(), QStringLiteral("orange"));

    // An apply still running when the face changes answers for the face it applied.
    runner.setDefault(HostScriptOutcome::success(QStringLiteral("OK|1")));
    runner.block();
    panel->row(HostApp::photoshop)->click();
    panel->setRecord(plain);
    runner.release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !panel->isWorking(); }, kEventuallyMs));
    EXPECT_EQ(shown(), QStringLiteral("none"));
    panel->setRecord(other);
    EXPECT_EQ(shown(), QStringLiteral("green"));
}
