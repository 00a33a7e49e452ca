// The face inspector over made-up records: which children the column shows, the activation switch, the
// face rows, the places other parts fill and the glyph-map button.
#include "ui/inspector/InspectorContent.h"
#include "app/Browsing.h"

#include "app/LibraryState.h"
#include "app/Notices.h"
#include "app/UserLists.h"
#include "library/FolderLibrary.h"
#include "platform/PostScriptResolver.h"
#include "ui/inspector/ActivationSection.h"
#include "ui/inspector/InspectorFaceRow.h"
#include "ui/inspector/InspectorTags.h"
#include "ui/inspector/Section2.h"
#include "ui/panes/QueuedSampleLabel.h"
#include "ui/widgets/ClampedText.h"
#include "ui/widgets/HoverAnchor.h"
#include "ui/widgets/HoverHelp.h"
#include "ui/widgets/LinkButton.h"
#include "ui/widgets/MiniSwitch.h"
#include "ui/widgets/SelectableText.h"

#include "Eventually.h"
#include "InspectorFixture.h"
#include "Sandbox.h"

#include "core/ScriptCoverage.h"

#include <QCoro/QCoroTask>

#include <QAbstractButton>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QScrollBar>
#include <QSignalSpy>

using namespace inspector_test;

namespace {

using Place = InspectorContent::Place;

class InspectorContentTest : public InspectorFixture {
protected:
    void SetUp() override
    {
        install({
            // Two faces in the watched folder, one among the system's fonts.
            { .family = QStringLiteral("Studio Sans"),
                .filePath = inWatched(QStringLiteral("StudioSans-Regular.otf")) },
            { .family = QStringLiteral("Studio Sans"),
                .style = QStringLiteral("Bold"),
                .cssWeight = 700,
                .filePath = inWatched(QStringLiteral("StudioSans-Bold.otf")) },
            { .family = QStringLiteral("Studio Sans"), .style = QStringLiteral("Italic"), .italic = true },
            { .family = QStringLiteral("Atelier"), .filePath = inManaged(QStringLiteral("Atelier-Regular.otf")) },
            { .family = QStringLiteral("System Trio"), .style = QStringLiteral("Light"), .cssWeight = 300 },
            { .family = QStringLiteral("System Trio"),
                .postScriptName = QStringLiteral("SystemTrio-Regular"),
                .style = QString() },
            { .family = QStringLiteral("System Trio"), .style = QStringLiteral("Black"), .cssWeight = 900 },
            { .family = QStringLiteral("Lonely") },
            { .family = QStringLiteral("Flex"), .variable = true },
        });
    }

    // The column in a shown window, as the inspector slot holds it.
    InspectorContent& show(const FontRecord& face, InspectorPanels panels = {})
    {
        content
            = std::make_unique<InspectorContent>(InspectorParts::of(*state), settings, queue, std::move(panels), face);
        content->resize(320, 900);
        content->show();
        QApplication::processEvents();
        return *content;
    }

    std::unique_ptr<InspectorContent> content;
};

TEST_F(InspectorContentTest, sectionTable)
{
    const QString regular = inWatched(QStringLiteral("StudioSans-Regular.otf"));
    const QString bold = inWatched(QStringLiteral("StudioSans-Bold.otf"));
    FontRecord missing = record(QStringLiteral("Lonely-Regular"));
    missing.family = QStringLiteral("Nowhere");
    const QList<Place> always = { Place::specimen, Place::tags, Place::identity, Place::metrics, Place::coverage,
        Place::license, Place::file };
    const auto with = [&](std::initializer_list<Place> extra) {
        QList<Place> places = always;
        places.append(extra);
        std::sort(places.begin(), places.end());
        return places;
    };

    struct Case {
        const char* name;
        FontRecord face;
        QSet<QString> active;
        QList<Place> places;
        bool switchOn = false;
        QString switchText = {};
        QString folderLine = {};
        bool hint = false;
    };
    const Case cases[] = {
        { "family missing: no activation, no faces", missing, {}, always },
        { "system family of three faces: faces only", record(QStringLiteral("SystemTrio-Light")), {},
            with({ Place::faces }) },
        { "single system face", record(QStringLiteral("Lonely-Regular")), {}, always },
        { "partly active: on, says so, no hint", record(QStringLiteral("StudioSans-Regular")), { regular },
            with({ Place::activation, Place::faces }), true,
            QStringLiteral("Partielle : 1 graisse inactive, visible dans Glyphora seulement"),
            QStringLiteral("Dossier surveillé : Watched") },
        { "a face outside the folders of a watched family: no folder line", record(QStringLiteral("StudioSans-Italic")),
            { regular, bold }, with({ Place::activation, Place::faces }), true,
            QStringLiteral("Active dans toutes les apps") },
        { "inactive in the managed library, single face", record(QStringLiteral("Atelier-Regular")), {},
            with({ Place::activation }), false, QStringLiteral("Inactive : visible dans Glyphora seulement"),
            QStringLiteral("Dossier surveillé : Bibliothèque Glyphora"), true },
        { "variable face without an axis panel to show", record(QStringLiteral("Flex-Regular")), {}, always },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        state->activation().setActivePaths(c.active);
        InspectorContent& column = show(c.face);
        EXPECT_EQ(column.shownPlaces(), c.places);
        for (int i = 1; i < InspectorContent::kPlaceCount; ++i) {
            const auto place = static_cast<Place>(i);
            EXPECT_EQ(column.separator(place)->isVisible(), c.places.contains(place)) << i;
            EXPECT_EQ(column.placeWidget(place)->isVisible(), c.places.contains(place)) << i;
        }
        if (c.places.contains(Place::activation)) {
            const ActivationSection& section = *column.activationSection();
            EXPECT_EQ(section.activationSwitch()->isChecked(), c.switchOn);
            EXPECT_EQ(section.switchLabel()->text(), c.switchText);
            EXPECT_EQ(section.folderLine()->isVisible(), !c.folderLine.isEmpty());
            if (!c.folderLine.isEmpty()) {
                EXPECT_EQ(section.folderLine()->text(), c.folderLine);
            }
            EXPECT_EQ(section.hint()->isVisible(), c.hint);
        }
        EXPECT_EQ(column.familyLabel()->text(), c.face.family);
        EXPECT_EQ(column.tags()->family(), c.face.family);
    }
}

TEST_F(InspectorContentTest, columnFollowsTheActiveSetAndTheSelection)
{
    const QString regular = inWatched(QStringLiteral("StudioSans-Regular.otf"));
    const QString bold = inWatched(QStringLiteral("StudioSans-Bold.otf"));
    InspectorContent& column = show(record(QStringLiteral("StudioSans-Bold")));
    ActivationSection& section = *column.activationSection();
    EXPECT_FALSE(section.activationSwitch()->isChecked());
    EXPECT_TRUE(section.hint()->isVisible());

    state->activation().setActivePaths({ regular, bold });
    EXPECT_TRUE(section.activationSwitch()->isChecked());
    EXPECT_FALSE(section.hint()->isVisible());

    // Another face: the same column, filled again in place; once each kind of row has been seen, a
    // change of face makes no widgets.
    const QWidget* identity = column.placeWidget(Place::identity);
    column.setRecord(record(QStringLiteral("Lonely-Regular")));
    EXPECT_EQ(column.placeWidget(Place::identity), identity);
    const qsizetype widgets = column.findChildren<QWidget*>().size();
    column.setRecord(record(QStringLiteral("Atelier-Regular")));
    column.setRecord(record(QStringLiteral("Lonely-Regular")));
    EXPECT_EQ(column.findChildren<QWidget*>().size(), widgets);
    EXPECT_EQ(column.styleLabel()->text(), QStringLiteral("Regular"));
    EXPECT_FALSE(column.shownPlaces().contains(Place::activation));
    EXPECT_EQ(column.specimenLabel()->text(), QStringLiteral("Ag"));
    EXPECT_EQ(column.specimenLabel()->pixelSize(), 62);
    EXPECT_EQ(column.specimenLabel()->postScriptName(), QStringLiteral("Lonely-Regular"));
    QStringList lines;
    for (const QueuedSampleLabel* line : column.sampleLabels()) {
        lines.append(line->text());
        EXPECT_EQ(line->pixelSize(), 15);
    }
    EXPECT_EQ(lines, InspectorContent::sampleLines());
    // The sample does not follow the browser's preview text.
    state->browsing().setPreviewText(QStringLiteral("Hamburgefonstiv"));
    EXPECT_EQ(column.sampleLabels().first()->text(), QStringLiteral("ABCDEFGHIJKLM"));
}

// The activation section follows no signal itself: the column hands it the family again when the watched
// folders change, and a family whose folder is no longer watched is the system's, without a switch.
TEST_F(InspectorContentTest, columnFollowsTheWatchedFolders)
{
    InspectorContent& column = show(record(QStringLiteral("StudioSans-Regular")));
    ASSERT_TRUE(column.shownPlaces().contains(Place::activation));
    EXPECT_EQ(column.activationSection()->folderLine()->text(), QStringLiteral("Dossier surveillé : Watched"));

    QCoro::waitFor(state->folderLibrary().remove(QStringLiteral("5F0C2B8E-7D1A-4C47-9E1B-2A3D4C5B6A70")));
    EXPECT_FALSE(column.shownPlaces().contains(Place::activation));
    EXPECT_FALSE(column.activationSection()->isVisible());
}

TEST_F(InspectorContentTest, faceRowsSelectTheFamilyThenTheFace)
{
    InspectorContent& column = show(record(QStringLiteral("SystemTrio-Regular")));
    EXPECT_EQ(column.facesSection()->title(), QStringLiteral("3 GRAISSES"));
    const QList<InspectorFaceRow*> rows = column.faceRows();
    ASSERT_EQ(rows.size(), 3);
    QStringList order;
    QStringList styles;
    for (const InspectorFaceRow* row : rows) {
        order.append(row->postScriptName());
        styles.append(row->sampleLabel()->text());
        EXPECT_EQ(row->sampleLabel()->pixelSize(), 14);
        EXPECT_EQ(row->isCurrent(), row->postScriptName() == QLatin1String("SystemTrio-Regular"));
        EXPECT_EQ(row->checkmark()->isVisible(), row->isCurrent());
        ASSERT_NE(HoverHelp::anchorOf(row), nullptr);
        EXPECT_EQ(HoverHelp::anchorOf(row)->title(), row->postScriptName());
        EXPECT_TRUE(HoverHelp::anchorOf(row)->detail().isEmpty());
    }
    const FontFamily family = *state->library().familyNamed(QStringLiteral("System Trio"));
    QStringList sorted;
    for (const FontRecord& face : family.sortedFaces())
        sorted.append(face.postScriptName);
    EXPECT_EQ(order, sorted);
    EXPECT_TRUE(styles.contains(QStringLiteral("Regular")));

    QStringList changes;
    QObject::connect(
        &state->browsing(), &Browsing::selectedFamilyChanged, [&] { changes.append(QStringLiteral("family")); });
    QObject::connect(
        &state->browsing(), &Browsing::selectedFaceChanged, [&] { changes.append(QStringLiteral("face")); });
    InspectorFaceRow* black = rows.at(order.indexOf(QStringLiteral("SystemTrio-Black")));
    // In the padding, away from the text: the whole row takes the click.
    click(black, QPoint(2, 2));
    EXPECT_EQ(changes, (QStringList { QStringLiteral("family"), QStringLiteral("face") }));
    EXPECT_EQ(state->browsing().selectedFamily(), QStringLiteral("System Trio"));
    EXPECT_EQ(state->browsing().selectedFace(), QStringLiteral("SystemTrio-Black"));

    // The inspector follows the selection; the rows are the same widgets, the mark moved.
    column.setRecord(*state->browsing().activeRecord());
    EXPECT_EQ(column.faceRows(), rows);
    EXPECT_TRUE(black->isCurrent());
    changes.clear();
    click(black);
    EXPECT_TRUE(changes.isEmpty());
}

TEST_F(InspectorContentTest, switchIsDisabledWhileItsChangeRunsSoFlipsCannotOvertakeEachOther)
{
    const QString regular = inWatched(QStringLiteral("StudioSans-Regular.otf"));
    const QString bold = inWatched(QStringLiteral("StudioSans-Bold.otf"));
    InspectorContent& column = show(record(QStringLiteral("StudioSans-Regular")));
    MiniSwitch* flip = column.activationSection()->activationSwitch();
    ASSERT_TRUE(flip->isVisible());
    ASSERT_FALSE(flip->isChecked());

    // The registry answers late: the activation is still under way when the user flips again.
    userRegistry.hold();
    click(flip);
    EXPECT_FALSE(flip->isEnabled());
    EXPECT_EQ(userRegistry.registerCalls.size(), 1);
    click(flip);
    click(flip);
    EXPECT_EQ(userRegistry.registerCalls.size(), 1);
    EXPECT_TRUE(userRegistry.unregisterCalls.isEmpty());

    // Back on the same family while its change runs: still disabled.
    column.setRecord(record(QStringLiteral("Atelier-Regular")));
    EXPECT_TRUE(flip->isEnabled());
    column.setRecord(record(QStringLiteral("StudioSans-Bold")));
    EXPECT_FALSE(flip->isEnabled());

    userRegistry.release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return flip->isEnabled(); }, kEventuallyMs));
    EXPECT_TRUE(flip->isChecked());
    EXPECT_EQ(column.activationSection()->switchLabel()->text(), QStringLiteral("Active dans toutes les apps"));
    EXPECT_EQ(state->activation().activePaths(), (QSet<QString> { regular, bold }));

    // A refused file: the switch shows what resulted (the refused file stays inactive), and the state's
    // notice says why.
    state->activation().setActivePaths({});
    userRegistry.refuse(bold, QStringLiteral("refusé"));
    click(flip);
    ASSERT_TRUE(QTest::qWaitFor([&] { return flip->isEnabled(); }, kEventuallyMs));
    EXPECT_EQ(state->activation().activePaths(), (QSet<QString> { regular }));
    ASSERT_TRUE(state->notices().notice().has_value());
    EXPECT_TRUE(state->notices().notice()->isError);
}

// A family one of whose files had left its folder and come back read "Active dans toutes les apps", and
// no face row said which face the other applications no longer had.
TEST_F(InspectorContentTest, aPartlyActiveFamilySaysSoAndMarksItsOffFaces_itReadAsActiveBefore)
{
    const QString regular = inWatched(QStringLiteral("StudioSans-Regular.otf"));
    const QString bold = inWatched(QStringLiteral("StudioSans-Bold.otf"));
    state->activation().setActivePaths({ regular });
    InspectorContent& column = show(record(QStringLiteral("StudioSans-Regular")));
    const ActivationSection& section = *column.activationSection();
    const auto offFaces = [&] {
        QStringList names;
        for (const InspectorFaceRow* row : column.faceRows()) {
            EXPECT_EQ(row->inactiveMark()->isVisible(), row->isInactive()) << row->postScriptName().toStdString();
            if (row->isInactive())
                names.append(row->postScriptName());
        }
        return names;
    };
    // The face outside the watched folders is the system's: never marked.
    EXPECT_TRUE(section.activationSwitch()->isChecked());
    EXPECT_EQ(section.switchLabel()->text(),
        QStringLiteral("Partielle : 1 graisse inactive, visible dans Glyphora seulement"));
    EXPECT_EQ(offFaces(), QStringList { QStringLiteral("StudioSans-Bold") });
    for (const InspectorFaceRow* row : column.faceRows()) {
        if (row->isInactive()) {
            EXPECT_EQ(row->inactiveMark()->text(), QStringLiteral("Inactive"));
        }
    }

    // All on, or all off: the switch speaks for every face, none is marked.
    state->activation().setActivePaths({ regular, bold });
    EXPECT_EQ(section.switchLabel()->text(), QStringLiteral("Active dans toutes les apps"));
    EXPECT_TRUE(offFaces().isEmpty());
    state->activation().setActivePaths({});
    EXPECT_EQ(section.switchLabel()->text(), QStringLiteral("Inactive : visible dans Glyphora seulement"));
    EXPECT_TRUE(offFaces().isEmpty());
}

TEST_F(InspectorContentTest, suppliedPanelsAreKeptAcrossFacesAndTheAxisPanelLeavesForAStaticFace)
{
    InspectorContent& column = show(record(QStringLiteral("Flex-Regular")), fakePanels());
    const auto panelOf = [&](Place place) { return static_cast<FakePanel*>(column.panel(place)); };
    for (Place place : { Place::apply, Place::variableAxes, Place::openType, Place::similarFonts }) {
        ASSERT_NE(panelOf(place), nullptr) << static_cast<int>(place);
        EXPECT_TRUE(column.separator(place)->isVisible());
        EXPECT_TRUE(column.shownPlaces().contains(place));
    }
    ASSERT_TRUE(similarLatinOnly.has_value());
    EXPECT_EQ(similarLatinOnly->key, QStringLiteral("similarLatinOnly"));
    EXPECT_TRUE(similarLatinOnly->value());
    similarLatinOnly->setValue(false);
    EXPECT_EQ(settings.boolean(QStringLiteral("similarLatinOnly")), false);
    EXPECT_FALSE(similarLatinOnly->value());

    FakePanel* apply = panelOf(Place::apply);
    FakePanel* axes = panelOf(Place::variableAxes);
    FakePanel* openType = panelOf(Place::openType);
    FakePanel* similar = panelOf(Place::similarFonts);
    EXPECT_EQ(made.size(), 4);

    // A face that is not variable: the axis panel and its separator leave, the others stay and follow.
    const FontRecord lonely = record(QStringLiteral("Lonely-Regular"));
    column.setRecord(lonely);
    EXPECT_EQ(column.panel(Place::variableAxes), nullptr);
    EXPECT_FALSE(column.separator(Place::variableAxes)->isVisible());
    EXPECT_FALSE(column.shownPlaces().contains(Place::variableAxes));
    EXPECT_EQ(panelOf(Place::apply), apply);
    EXPECT_EQ(panelOf(Place::openType), openType);
    EXPECT_EQ(panelOf(Place::similarFonts), similar);
    for (FakePanel* panel : { apply, openType, similar }) {
        EXPECT_EQ(panel->records.size(), 2);
        EXPECT_EQ(panel->records.last(), lonely);
    }
    // Back on a variable face: a new axis panel.
    column.setRecord(record(QStringLiteral("Flex-Regular")));
    ASSERT_NE(panelOf(Place::variableAxes), nullptr);
    EXPECT_NE(panelOf(Place::variableAxes), axes);
    EXPECT_EQ(made.size(), 5);
    EXPECT_EQ(apply->records.size(), 3);
    // The order of the column holds with the panels in it.
    EXPECT_EQ(column.shownPlaces(),
        (QList<Place> { Place::specimen, Place::tags, Place::apply, Place::identity, Place::metrics, Place::coverage,
            Place::variableAxes, Place::openType, Place::similarFonts, Place::license, Place::file }));
}

TEST_F(InspectorContentTest, glyphButtonOpensTheGlyphMapWhenThereIsOne)
{
    FontRecord face = record(QStringLiteral("Lonely-Regular"));
    face.glyphCount = 160;
    EXPECT_EQ(show(face).glyphButton(), nullptr);

    InspectorPanels panels;
    QList<FontRecord> opened;
    panels.glyphMap = [&](const FontRecord& record, QWidget* parent) {
        opened.append(record);
        return new QDialog(parent);
    };
    InspectorContent& column = show(face, std::move(panels));
    ASSERT_NE(column.glyphButton(), nullptr);
    EXPECT_EQ(column.glyphButton()->text(), QStringLiteral("Voir tous les glyphes (160)"));
    EXPECT_EQ(column.glyphButton()->property("symbol").toString(), QStringLiteral("square.grid.3x3"));
    EXPECT_FALSE(column.showAllGlyphs());
    click(column.glyphButton());
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.first(), face);
    EXPECT_TRUE(column.showAllGlyphs());
    auto* sheet = column.findChild<QDialog*>();
    if (!sheet)
        sheet = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(sheet, nullptr);
    sheet->reject();
    EXPECT_FALSE(column.showAllGlyphs());
}

// A glyph map left open while its font file was rewritten kept the old header and list while its cells drew
// the new file. A new version of the file, under the same name or another, opens the map again over it; a
// face of another file leaves the open map as it is.
TEST_F(InspectorContentTest, anOpenGlyphMapOpensAgainOverTheRewrittenVersionOfItsFile)
{
    const FontRecord face = record(QStringLiteral("Lonely-Regular"));
    QList<FontRecord> opened;
    QList<QPointer<QDialog>> sheets;
    InspectorPanels panels;
    panels.glyphMap = [&](const FontRecord& record, QWidget* parent) {
        opened.append(record);
        sheets.append(new QDialog(parent));
        return sheets.last().data();
    };
    InspectorContent& column = show(face, std::move(panels));
    click(column.glyphButton());
    ASSERT_EQ(opened.size(), 1);
    QSignalSpy flagChanges(&column, &InspectorContent::showAllGlyphsChanged);

    FontRecord rewritten = face;
    rewritten.glyphCount += 40;
    rewritten.mtime += 60;
    FontRecord renamed = rewritten;
    renamed.postScriptName = QStringLiteral("LonelyNext-Regular");
    renamed.family = QStringLiteral("Lonely Next");
    const FontRecord elsewhere = record(QStringLiteral("Flex-Regular"));
    struct Case {
        const char* name;
        const FontRecord& shown;
        bool opensAgain;
    };
    const Case cases[] = {
        { "rewritten in place", rewritten, true },
        { "rewritten under another name", renamed, true },
        { "a face of another file", elsewhere, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const qsizetype before = opened.size();
        const QPointer<QDialog> open = sheets.last();
        column.setRecord(c.shown);
        ASSERT_EQ(opened.size(), before + (c.opensAgain ? 1 : 0));
        EXPECT_EQ(opened.last(), c.opensAgain ? c.shown : opened.at(before - 1));
        EXPECT_EQ(open && open->isVisible(), !c.opensAgain);
        EXPECT_TRUE(sheets.last()->isVisible());
        EXPECT_TRUE(column.showAllGlyphs());
    }
    // The map was never closed in between; closing the last one clears the flag.
    EXPECT_EQ(flagChanges.size(), 0);
    sheets.last()->reject();
    EXPECT_FALSE(column.showAllGlyphs());
}

// A font file cut short in place (a sync tool, a disk error) drew its specimen in the fallback face without a
// word. The column says the file no longer reads; a sound file and a file that is gone (the missing-fonts
// list's to tell) say nothing.
TEST_F(InspectorContentTest, aFileThatNoLongerReadsIsSaidUnderItsSpecimen)
{
    // An enumeration earlier in the process may have told the shared resolver where the fixture's own
    // copy of the face lies, and the specimen of the cut-short file would then be drawn from that copy.
    PostScriptResolver::shared().clear();
    QFile source(Sandbox::fixture(QStringLiteral("measure-sans.ttf")));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    const QByteArray font = source.readAll();
    struct Case {
        const char* name;
        std::optional<qsizetype> bytes; // how much of the font the file holds; none: no file
        bool said;
    };
    for (const Case& c : { Case { "sound.ttf", font.size(), false }, Case { "cut-short.ttf", 100, true },
             Case { "gone.ttf", std::nullopt, false } }) {
        SCOPED_TRACE(c.name);
        FontRecord face = record(QStringLiteral("Lonely-Regular"));
        face.postScriptName = QStringLiteral("ProbeGamma-Regular");
        face.filePath = inWatched(QString::fromLatin1(c.name));
        if (c.bytes) {
            QFile file(face.filePath);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            ASSERT_EQ(file.write(font.left(*c.bytes)), *c.bytes);
        }
        InspectorContent& column = show(face);
        ASSERT_TRUE(QTest::qWaitFor([&] { return column.specimenLabel()->hasSample(); }, kEventuallyMs));
        EXPECT_EQ(column.unreadableNote()->isVisible(), c.said);
        if (c.said) {
            EXPECT_EQ(column.unreadableNote()->text(), QStringLiteral("Le fichier « %1 » ne se lit plus.").arg(c.name));
        }
    }
}

// A face shown while its watched folder was away (its disk unmounted) kept its specimen in the default face
// once the disk was back, and said its file no longer read, until a restart. Once the library sees the
// folder back, the face is read again: whether the enumeration had listed it or its file was read for it.
TEST_F(InspectorContentTest, aFaceShownWhileItsFolderWasAwayIsReadAgainOnceItIsBack_itKeptTheDefaultFace)
{
    const QString id = QStringLiteral("5F0C2B8E-7D1A-4C47-9E1B-2A3D4C5B6A70");
    FolderLibrary& folders = state->folderLibrary();
    FontRecord face = record(QStringLiteral("Lonely-Regular"));
    face.postScriptName = QStringLiteral("ProbeGamma-Regular");
    face.filePath = inWatched(QStringLiteral("diska.ttf"));
    ASSERT_TRUE(QFile::copy(Sandbox::fixture(QStringLiteral("measure-sans.ttf")), face.filePath));
    const QString unplugged = sandbox.path(QStringLiteral("Unplugged"));
    for (const bool listed : { true, false }) {
        SCOPED_TRACE(listed ? "listed by the enumeration" : "found by reading its file");
        PostScriptResolver::shared().clear();
        if (listed)
            PostScriptResolver::shared().remember(face.postScriptName, FaceLocation { face.filePath });
        QCoro::waitFor(folders.rescanAll());
        ASSERT_FALSE(folders.isAway(id));
        ASSERT_TRUE(QDir().rename(watched, unplugged));
        QCoro::waitFor(folders.rescanAll());
        ASSERT_TRUE(folders.isAway(id));
        InspectorContent& column = show(face);
        QList<const QueuedSampleLabel*> labels { column.specimenLabel() };
        for (const QueuedSampleLabel* line : column.sampleLabels())
            labels.append(line);
        const auto drawn = [&labels](bool inItsFace) {
            return std::all_of(labels.cbegin(), labels.cend(), [inItsFace](const QueuedSampleLabel* label) {
                return label->hasSample() && label->sample()->metrics.usedFallback != inItsFace;
            });
        };
        ASSERT_TRUE(QTest::qWaitFor([&] { return drawn(false); }, kEventuallyMs));

        ASSERT_TRUE(QDir().rename(unplugged, watched));
        QCoro::waitFor(folders.rescanAll());
        ASSERT_FALSE(folders.isAway(id));
        EXPECT_TRUE(QTest::qWaitFor([&] { return drawn(true); }, kEventuallyMs));
        EXPECT_FALSE(column.unreadableNote()->isVisible());
    }
}

// Noto Color Emoji's version string, one unbroken token, pushed the column past its pane: the tag field,
// the apply rows and the texts were cut on the right. Values wrap anywhere when they must.
TEST_F(InspectorContentTest, aLongUnbrokenValueWrapsAndTheColumnNeverGrowsWiderThanItsPane)
{
    FontRecord face = record(QStringLiteral("Lonely-Regular"));
    face.version = QStringLiteral("Version 2.042;GOOG;noto-emoji:20231129:7f49a00d523ae5f94e52fd9f9a39bac9cf65f958");
    face.foundry = QString(60, QLatin1Char('F'));
    face.filePath
        = QStringLiteral("/usr/share/fonts/truetype/") + QString(90, QLatin1Char('x')) + QStringLiteral(".ttf");
    face.copyrightNotice = QString(120, QLatin1Char('c'));
    InspectorContent& column = show(face, fakePanels());
    const int paneWidth = column.viewport()->width();
    ASSERT_GT(paneWidth, 200);
    EXPECT_EQ(column.widget()->width(), paneWidth);
    for (const QWidget* child : column.widget()->findChildren<QWidget*>()) {
        if (!child->isVisible())
            continue;
        const QRect shown(child->mapTo(column.widget(), QPoint()), child->size());
        EXPECT_LE(shown.right(), paneWidth)
            << child->metaObject()->className() << " " << child->objectName().toStdString();
    }
    const SelectableText* version = nullptr;
    for (const SelectableText* value : column.placeWidget(Place::identity)->findChildren<SelectableText*>()) {
        if (value->text() == face.version)
            version = value;
    }
    ASSERT_TRUE(version);
    EXPECT_GE(version->height(), 2 * version->fontMetrics().lineSpacing());
}

// After a click on a similar font far down the column, the new face stayed scrolled mid-list.
TEST_F(InspectorContentTest, anotherFaceIsShownFromTheTopAndTheSameFaceUpdatedKeepsItsPlace)
{
    InspectorContent& column = show(record(QStringLiteral("StudioSans-Regular")), fakePanels());
    column.resize(320, 300);
    QApplication::processEvents();
    // The samples set in the faces give their rows their heights: the column settles once they are drawn.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const QList<QueuedSampleLabel*> samples = column.widget()->findChildren<QueuedSampleLabel*>();
            return std::all_of(samples.cbegin(), samples.cend(),
                [](const QueuedSampleLabel* sample) { return !sample->isVisible() || sample->hasSample(); });
        },
        kEventuallyMs));
    QScrollBar* scroll = column.verticalScrollBar();
    // Then the column's last layout requests: the range stops changing.
    int lastMaximum = -1;
    int steady = 0;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            steady = scroll->maximum() == lastMaximum ? steady + 1 : 0;
            lastMaximum = scroll->maximum();
            return steady >= 3;
        },
        kEventuallyMs));
    ASSERT_GT(scroll->maximum(), 0);
    const int midway = scroll->maximum() / 2;
    scroll->setValue(midway);

    FontRecord updated = column.record();
    updated.version = QStringLiteral("Version 2.000");
    column.setRecord(updated);
    QApplication::processEvents();
    EXPECT_EQ(scroll->value(), midway);

    column.setRecord(record(QStringLiteral("Lonely-Regular")));
    QApplication::processEvents();
    EXPECT_EQ(scroll->value(), 0);
}

// Selecting a family with tags, then one without, drew the suggestions on top of each other in one pill
// cut in half, and a click added whichever lay on top: the row, hidden for the first family, was shown
// again while the column's layouts were held back, and nothing laid it out afterwards.
TEST_F(InspectorContentTest, tagSuggestionsOfAFamilyWithoutTagsStandSideBySide_mendedOverprintedSuggestions)
{
    // Every tag of the library is the first family's: it has no suggestion to show.
    for (const char* tag : { "brut", "display", "titrage" })
        state->userLists().setTag(QString::fromLatin1(tag), { QStringLiteral("Studio Sans") }, true);
    InspectorContent& column = show(record(QStringLiteral("StudioSans-Regular")));
    InspectorTags* tags = column.widget()->findChild<InspectorTags*>();
    ASSERT_NE(tags, nullptr);
    ASSERT_TRUE(tags->suggestionNames().isEmpty());

    column.setRecord(record(QStringLiteral("Lonely-Regular")));
    QApplication::processEvents();
    QApplication::processEvents();
    ASSERT_EQ(tags->suggestionNames(), (QStringList { "brut", "display", "titrage" }));
    QWidget* row = tags->suggestionRow();
    ASSERT_TRUE(row->isVisible());
    QList<QRect> frames;
    for (const QString& name : tags->suggestionNames()) {
        SCOPED_TRACE(name.toStdString());
        QAbstractButton* button = tags->suggestionButton(name);
        ASSERT_TRUE(button->isVisible());
        EXPECT_EQ(button->size(), button->sizeHint()) << "whole";
        EXPECT_TRUE(row->rect().contains(button->geometry())) << "not cut";
        for (const QRect& other : std::as_const(frames))
            EXPECT_FALSE(other.intersects(button->geometry())) << "side by side";
        frames.append(button->geometry());
    }

    // A click adds the suggestion under the pointer.
    click(tags->suggestionButton(QStringLiteral("display")));
    EXPECT_EQ(state->userLists().tags(QStringLiteral("Lonely")), QStringList { QStringLiteral("display") });
}

TEST_F(InspectorContentTest, factSectionsOfAFace)
{
    FontRecord face = record(QStringLiteral("Lonely-Regular"));
    face.scriptMask = 0;
    face.fsType = 0x000A;
    face.licenseURL = QStringLiteral("file:///usr/share/applications/xterm.desktop");
    face.copyrightNotice = QStringLiteral("Copyright 2024 Somebody");
    face.isItalic = face.isMonospace = true;
    InspectorContent& column = show(face);
    const auto label = [&](Place place, const char* name) {
        return column.placeWidget(place)->findChild<QLabel*>(QLatin1String(name));
    };
    const auto shownBadges = [&] {
        QStringList badges;
        for (const QWidget* badge : column.placeWidget(Place::metrics)
                                        ->findChild<QWidget*>(QStringLiteral("badges"))
                                        ->findChildren<QWidget*>()) {
            if (badge->isVisible())
                badges.append(badge->property("text").toString());
        }
        return badges;
    };
    const auto chips = [&] {
        QStringList shown;
        for (const QWidget* chip : column.placeWidget(Place::coverage)->findChildren<QWidget*>()) {
            if (chip->isVisible() && chip->property("languageId").isValid())
                shown.append(chip->property("languageId").toString());
        }
        return shown;
    };

    EXPECT_EQ(
        static_cast<Section2*>(column.placeWidget(Place::coverage))->title(), QStringLiteral("SUPPORTE 0 LANGUE"));
    EXPECT_TRUE(label(Place::coverage, "limitedCoverage")->isVisible());
    EXPECT_EQ(label(Place::coverage, "limitedCoverage")->text(),
        QStringLiteral("Couverture limitée : police de symboles ou jeu partiel."));
    EXPECT_TRUE(chips().isEmpty());
    EXPECT_EQ(label(Place::license, "licenseSymbol")->property("symbol").toString(),
        QStringLiteral("exclamationmark.triangle.fill"));
    EXPECT_EQ(label(Place::license, "licenseLabel")->text(), QStringLiteral("Intégration interdite"));
    EXPECT_TRUE(label(Place::license, "licenseWarning")->isVisible());
    EXPECT_FALSE(column.licenseLinkButton()->isVisible());
    const auto* notice = column.placeWidget(Place::license)->findChild<ClampedText*>(QStringLiteral("copyrightNotice"));
    EXPECT_TRUE(notice->isVisible());
    EXPECT_EQ(notice->text(), QStringLiteral("Copyright 2024 Somebody"));
    EXPECT_EQ(shownBadges(), (QStringList { QStringLiteral("Mono"), QStringLiteral("Italique") }));
    EXPECT_TRUE(column.revealButton()->isVisible());
    EXPECT_EQ(column.revealButton()->text(), QStringLiteral("Afficher dans le gestionnaire de fichiers"));
    EXPECT_EQ(column.revealButton()->property("symbol").toString(), QStringLiteral("folder"));
    const auto* path = column.placeWidget(Place::file)->findChild<SelectableText*>(QStringLiteral("filePath"));
    ASSERT_TRUE(path);
    EXPECT_TRUE(path->isVisible());
    EXPECT_EQ(path->text(), face.filePath);

    // A web licence, two languages, every flag, no copyright, no file.
    face.fsType = 0;
    face.licenseURL = QStringLiteral("https://openfontlicense.org");
    face.copyrightNotice.reset();
    face.scriptMask = 0b11;
    face.isVariable = face.isColor = true;
    face.filePath.clear();
    column.setRecord(face);
    QApplication::processEvents();
    EXPECT_TRUE(column.licenseLinkButton()->isVisible());
    EXPECT_EQ(column.licenseLinkButton()->text(), QStringLiteral("Voir la licence"));
    EXPECT_EQ(label(Place::license, "licenseSymbol")->property("symbol").toString(), QStringLiteral("checkmark.seal"));
    EXPECT_EQ(label(Place::license, "licenseLabel")->text(), QStringLiteral("Intégration libre"));
    EXPECT_FALSE(label(Place::license, "licenseWarning")->isVisible());
    EXPECT_FALSE(notice->isVisible());
    EXPECT_EQ(shownBadges(),
        (QStringList { QStringLiteral("Variable"), QStringLiteral("Couleur"), QStringLiteral("Mono"),
            QStringLiteral("Italique") }));
    EXPECT_FALSE(column.revealButton()->isVisible());
    EXPECT_FALSE(column.placeWidget(Place::file)->findChild<SelectableText*>(QStringLiteral("filePath"))->isVisible());
    EXPECT_EQ(
        static_cast<Section2*>(column.placeWidget(Place::coverage))->title(), QStringLiteral("SUPPORTE 2 LANGUES"));
    EXPECT_FALSE(label(Place::coverage, "limitedCoverage")->isVisible());
    const QList<ScriptCoverage::Language> languages = ScriptCoverage::languages(0b11);
    EXPECT_EQ(chips(), (QStringList { languages.at(0).id, languages.at(1).id }));

    // One language fewer: the chip left over is hidden, not shown with an old label.
    face.scriptMask = 0b1;
    column.setRecord(face);
    EXPECT_EQ(chips(), (QStringList { languages.at(0).id }));
}

} // namespace
