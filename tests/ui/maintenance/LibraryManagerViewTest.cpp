#include "ui/maintenance/LibraryManagerView.h"

#include "app/LibraryManager.h"
#include "platform/Paths.h"
#include "ui/inspector/Field.h"
#include "ui/inspector/Section2.h"
#include "ui/widgets/ProminentButton.h"
#include "ui/widgets/SelectableText.h"

#include "../shell/ShellFixture.h"
#include "Eventually.h"
#include "FileContents.h"
#include "Sandbox.h"
#include "ScopedEnvironment.h"

#include <QCoro/QCoroSignal>

#include <QAbstractButton>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTextLayout>
#include <QToolButton>
#include <QTranslator>

namespace {

class Gate : public QObject {
    Q_OBJECT
signals:
    void opened();
};

LibraryMover::Plan planOf(int files, qint64 totalSize = 300, qint64 freeSpace = 10000)
{
    LibraryMover::Plan plan;
    for (int i = 0; i < files; ++i)
        plan.files.append(QStringLiteral("/fonts/Font %1.otf").arg(i + 1));
    plan.totalSize = totalSize;
    plan.freeSpace = freeSpace;
    plan.source = QStringLiteral("/fonts");
    return plan;
}

// A text as it reads: the zero-width marks that steer line breaks removed, no-break spaces as spaces.
QString plain(QString text)
{
    return text.remove(QChar(0x200B)).remove(QChar(0x2060)).replace(QChar(0x00A0), QLatin1Char(' '));
}

// The label of a message box that shows its informative text.
QLabel* informativeLabel(const QMessageBox& box)
{
    for (QLabel* label : box.findChildren<QLabel*>()) {
        if (label->text() == box.informativeText())
            return label;
    }
    return nullptr;
}

MigrationManifest manifestOf(int entries, std::optional<QString> backupPath = std::nullopt)
{
    MigrationManifest manifest = MigrationManifest::fresh();
    manifest.backupPath = backupPath;
    for (int i = 0; i < entries; ++i) {
        manifest.entries.append({ QStringLiteral("/fonts/F%1.otf").arg(i), QStringLiteral("/lib/F%1.otf").arg(i),
            QString(64, QLatin1Char('0')), 1000, QDateTime::currentDateTimeUtc() });
    }
    return manifest;
}

class LibraryManagerViewTest : public ShellFixture {
protected:
    // Operations that log their calls and finish at once, unless held.
    LibraryManager::Services services()
    {
        LibraryManager::Services s;
        s.migrate = [this](bool backup, std::optional<QStringList>, LibraryMover::ProgressCallback onProgress) {
            calls.append(backup ? QStringLiteral("migrate with backup") : QStringLiteral("migrate without"));
            onProgress({ 1, 3, QStringLiteral("B.otf"), LibraryMover::Progress::Phase::moving });
            LibraryMover::MigrationResult result = migration;
            result.madeBackup = backup;
            return result;
        };
        s.restoreAll = [this](LibraryMover::ProgressCallback) {
            calls.append(QStringLiteral("restore"));
            return restore;
        };
        s.settle = [] { return FileOps::Outcome {}; };
        s.loadManifest = [this] {
            MigrationManifest::Loaded loaded;
            loaded.manifest = onDisk;
            loaded.unreadable = unreadableOnDisk.has_value();
            loaded.unreadablePath = unreadableOnDisk.value_or(QString());
            return loaded;
        };
        s.activate = [](QStringList) -> QCoro::Task<bool> { co_return true; };
        s.deactivate = [](QStringList) -> QCoro::Task<bool> { co_return true; };
        s.refreshManagedLibraryEntry = [](bool) {};
        s.rescanAll = []() -> QCoro::Task<> { co_return; };
        s.rebuildIndex = [this]() -> QCoro::Task<> {
            if (holdRebuild)
                co_await qCoro(&gate, &Gate::opened);
            co_return;
        };
        return s;
    }

    std::unique_ptr<LibraryManagerView> open(LibraryMover::Plan plan)
    {
        manager = std::make_unique<LibraryManager>(services());
        auto view = std::make_unique<LibraryManagerView>(
            *manager, state->library(), state->activation(), nullptr, [this, plan] {
                ++plansMade;
                return plan;
            });
        view->show();
        EXPECT_TRUE(QTest::qWaitFor([&] { return view->plan().has_value(); }, kEventuallyMs));
        return view;
    }

    template <typename T> static T* child(const QWidget& view, const char* name)
    {
        return view.findChild<T*>(QLatin1String(name));
    }
    static QStringList fieldLabels(const QWidget& section)
    {
        QStringList labels;
        for (const Field* field : section.findChildren<Field*>())
            labels.append(field->label());
        return labels;
    }
    static QString fieldValue(const QWidget& view, const QString& label)
    {
        for (const Field* field : view.findChildren<Field*>()) {
            if (field->label() == label)
                return field->value();
        }
        return QStringLiteral("<absent>");
    }

    MigrationManifest onDisk = manifestOf(0);
    std::optional<QString> unreadableOnDisk; // the manifest or journal found there but unreadable
    LibraryMover::MigrationResult migration = [] {
        LibraryMover::MigrationResult result;
        result.manifest = manifestOf(3);
        result.moved = 3;
        return result;
    }();
    LibraryMover::RestoreResult restore = [] {
        LibraryMover::RestoreResult result;
        result.report.restored = 3;
        return result;
    }();
    int plansMade = 0;
    QStringList calls;
    bool holdRebuild = false;
    Gate gate;
    std::unique_ptr<LibraryManager> manager;
};

TEST_F(LibraryManagerViewTest, notMigratedSheetShowsThePlanOnceItIsComputed)
{
    manager = std::make_unique<LibraryManager>(services());
    LibraryManagerView view(
        *manager, state->library(), state->activation(), nullptr, [] { return planOf(3, 3000, 1'000'000); });
    EXPECT_EQ(view.size(), QSize(560, 520));
    EXPECT_EQ(view.windowModality(), Qt::WindowModal);
    EXPECT_EQ(child<QLabel>(view, "subtitle")->text(), QStringLiteral("Gérée par le système"));
    // Before the plan: the explainer and the analysis line, no start button yet.
    EXPECT_TRUE(child<QWidget>(view, "analysing"));
    EXPECT_FALSE(child<QPushButton>(view, "startButton"));
    EXPECT_TRUE(
        child<QLabel>(view, "explainerText")->text().contains(QStringLiteral("Vos polices (0 famille) apparaissent")));
    EXPECT_TRUE(child<QLabel>(view, "explainerText")
                    ->text()
                    .startsWith(QStringLiteral(
                        "Le système active automatiquement tout ce qui se trouve dans ~/.local/share/fonts.")));

    view.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.plan().has_value(); }, kEventuallyMs));
    EXPECT_EQ(view.section(), LibraryManagerView::Section::notMigrated);
    EXPECT_EQ(fieldValue(view, QStringLiteral("Fichiers")), QStringLiteral("3"));
    EXPECT_EQ(fieldValue(view, QStringLiteral("Destination")), LibraryMover::managedLibraryURL());
    EXPECT_TRUE(child<QPushButton>(view, "startButton")->isEnabled());
    EXPECT_FALSE(child<QWidget>(view, "analysing"));
}

// A manifest garbled or cut in half after a migration (or its journal) used to make the sheet say the
// library was managed by the system, with no way back and no word about it. The sheet now says the record
// is unreadable and names the file, and offers neither a move nor a restore.
TEST_F(LibraryManagerViewTest, anUnreadableManifestIsSaidAndNamedInsteadOfAnUnmanagedLibrary)
{
    const QString manifest = sandbox.path(QStringLiteral("migration-manifest.json"));
    MigrationManifest migrated = manifestOf(40);
    ASSERT_FALSE(migrated.save(manifest));
    const QByteArray whole = migrated.encoded();
    struct Case {
        const char* what;
        QByteArray manifest;
        bool journalUnreadable; // something that is no file in its place
        QString named;
    };
    const QString journal = MigrationManifest::journalPath(manifest);
    const Case cases[] = {
        { "garbage", "\x89PNG\r\n\x1a\n garbage", false, manifest },
        { "cut in half", whole.left(whole.size() / 2), false, manifest },
        { "its journal unreadable", whole, true, journal },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QFile file(manifest);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.manifest);
        file.close();
        QDir(journal).removeRecursively();
        if (c.journalUnreadable)
            QDir().mkpath(journal);
        LibraryManager::Services s = services();
        s.loadManifest = [manifest] { return MigrationManifest::loadChecked(manifest); };
        manager = std::make_unique<LibraryManager>(s);
        LibraryManagerView view(*manager, state->library(), state->activation(), nullptr, [] { return planOf(0); });
        view.show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return view.plan().has_value(); }, kEventuallyMs));
        EXPECT_EQ(manager->unreadableManifest(), c.named);
        EXPECT_EQ(view.section(), LibraryManagerView::Section::unreadableManifest);
        EXPECT_NE(child<QLabel>(view, "subtitle")->text(), QStringLiteral("Gérée par le système"));
        auto* said = child<SelectableText>(view, "resultText");
        ASSERT_TRUE(said);
        EXPECT_TRUE(said->text().contains(c.named)) << said->text().toStdString();
        EXPECT_TRUE(said->text().startsWith(QStringLiteral("Le registre des déplacements")))
            << said->text().toStdString();
        EXPECT_FALSE(child<QPushButton>(view, "startButton"));
        EXPECT_FALSE(child<QPushButton>(view, "restoreButton"));
    }
}

TEST_F(LibraryManagerViewTest, fileListShowsAtMost400Rows)
{
    struct Case {
        int files;
        int rows;
        QString more;
    };
    const Case cases[] = { { 400, 400, {} }, { 401, 400, QStringLiteral("… et 1 autre") },
        { 1000, 400, QStringLiteral("… et 600 autres") } };
    for (const Case& c : cases) {
        auto view = open(planOf(c.files));
        auto* disclosure = child<QToolButton>(*view, "listDisclosure");
        EXPECT_FALSE(disclosure->isChecked());
        EXPECT_FALSE(child<QWidget>(*view, "fileList"));
        disclosure->click();
        auto* list = child<QWidget>(*view, "fileList");
        ASSERT_TRUE(list);
        QStringList rows;
        for (const QLabel* label : list->findChildren<QLabel*>()) {
            if (label->objectName() != QLatin1String("moreFiles"))
                rows.append(label->text());
        }
        EXPECT_EQ(rows.size(), c.rows) << c.files;
        EXPECT_EQ(rows.first(), QStringLiteral("Font 1.otf"));
        auto* more = child<QLabel>(*list, "moreFiles");
        EXPECT_EQ(more ? more->text() : QString(), c.more);
    }
}

// The list showed each file's bare name: two files of one name in different folders of the fonts folder
// read alike. Each now reads as its path under the fonts folder.
TEST_F(LibraryManagerViewTest, theFileListNamesEachFileByItsPathUnderTheFontsFolder)
{
    LibraryMover::Plan plan = planOf(0);
    plan.files = { QStringLiteral("/fonts/Arial.ttf"), QStringLiteral("/fonts/Sous/Arial.ttf"),
        QStringLiteral("/fonts/Sous/Plus bas/Bodoni.otf") };
    auto view = open(plan);
    child<QToolButton>(*view, "listDisclosure")->click();
    auto* list = child<QWidget>(*view, "fileList");
    ASSERT_TRUE(list);
    QStringList rows;
    for (const QLabel* label : list->findChildren<QLabel*>())
        rows.append(label->text());
    EXPECT_EQ(rows,
        (QStringList { QStringLiteral("Arial.ttf"), QStringLiteral("Sous/Arial.ttf"),
            QStringLiteral("Sous/Plus bas/Bodoni.otf") }));
}

TEST_F(LibraryManagerViewTest, backupNeedsTwiceTheSizeBelowTheFreeSpace)
{
    struct Case {
        int files;
        qint64 freeSpace;
        bool backup;
        bool warning;
        bool startEnabled;
    };
    const Case cases[] = {
        { 2, 600, true, true, false },
        { 2, 601, true, false, true },
        { 2, 10, false, false, true },
        // Nothing to copy needs no room: no warning (the button stays off, there is nothing to move).
        { 0, 0, true, false, false },
        { 0, 0, false, false, false },
    };
    for (const Case& c : cases) {
        auto view = open(planOf(c.files, 300, c.freeSpace));
        child<QCheckBox>(*view, "backupToggle")->setChecked(c.backup);
        SCOPED_TRACE(testing::Message() << c.files << " files, free " << c.freeSpace << ", backup " << c.backup);
        EXPECT_EQ(child<QWidget>(*view, "spaceWarning")->isVisibleTo(view.get()), c.warning);
        EXPECT_EQ(child<QPushButton>(*view, "startButton")->isEnabled(), c.startEnabled);
        // The prominent style, whose disabled look differs from its enabled one.
        EXPECT_TRUE(qobject_cast<ProminentButton*>(child<QPushButton>(*view, "startButton")));
    }
}

TEST_F(LibraryManagerViewTest, moveDialogNamesTheChoiceAndStartsTheMove)
{
    auto view = open(planOf(3));
    auto* start = child<QPushButton>(*view, "startButton");
    struct Case {
        bool backup;
        bool confirm;
        QString button;
        QStringList calls;
    };
    const Case cases[] = {
        { true, false, QStringLiteral("Déplacer (avec sauvegarde)"), {} },
        { false, false, QStringLiteral("Déplacer"), {} },
        { false, true, QStringLiteral("Déplacer"), { QStringLiteral("migrate without") } },
    };
    for (const Case& c : cases) {
        child<QCheckBox>(*view, "backupToggle")->setChecked(c.backup);
        start->click();
        QMessageBox* box = view->confirmation();
        ASSERT_TRUE(box);
        EXPECT_EQ(box->text(), QStringLiteral("Déplacer 3 fichiers de police ?"));
        EXPECT_EQ(plain(box->informativeText()),
            QStringLiteral("Les fichiers quittent ~/.local/share/fonts pour ~/.local/share/Glyphora/Library. Aucun "
                           "n'est supprimé, et « Tout restaurer » les remettra exactement à leur place."));
        auto* confirm = box->findChild<QPushButton*>(QStringLiteral("confirmButton"));
        EXPECT_EQ(confirm->text(), c.button);
        (c.confirm ? confirm : box->findChild<QPushButton*>(QStringLiteral("cancelButton")))->click();
        // The move itself runs on a worker; its call is recorded there, and is seen here once it has ended.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !view->confirmation() && !manager->working(); }, kEventuallyMs));
        EXPECT_EQ(calls, c.calls);
    }
}

// It asked "Déplacer 3 fichiers de police ?" and moved 5: two fonts had arrived in the fonts folder while
// the sheet was open. The move takes the files its question counted; those that arrived wait, and the
// sheet says so.
TEST_F(LibraryManagerViewTest, theMoveTakesTheFilesItsQuestionCounted_itTookFontsThatArrivedSince)
{
    const QString fonts = Paths::userFontsFolder();
    ASSERT_TRUE(QDir().mkpath(fonts));
    const auto arrive = [&fonts](const QStringList& names) {
        for (const QString& name : names)
            ASSERT_TRUE(QFile::copy(Sandbox::fixture(name), fonts + QLatin1Char('/') + name));
    };
    arrive({ QStringLiteral("plain-regular.ttf"), QStringLiteral("plain-bold.ttf"), QStringLiteral("mono.ttf") });
    LibraryManager real(*state);
    LibraryManagerView view(real, state->library(), state->activation());
    view.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.plan().has_value(); }, kEventuallyMs));
    ASSERT_EQ(fieldValue(view, QStringLiteral("Fichiers")), QStringLiteral("3"));

    arrive({ QStringLiteral("plain-italic.ttf"), QStringLiteral("measure-sans.ttf") });
    child<QCheckBox>(view, "backupToggle")->setChecked(false);
    child<QPushButton>(view, "startButton")->click();
    ASSERT_TRUE(view.confirmation());
    EXPECT_EQ(view.confirmation()->text(), QStringLiteral("Déplacer 3 fichiers de police ?"));
    view.confirmation()->findChild<QPushButton*>(QStringLiteral("confirmButton"))->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !real.working(); }, kEventuallyMs));
    EXPECT_EQ(real.manifest().entries.size(), 3);
    EXPECT_TRUE(real.report().value_or(QString()).startsWith(QStringLiteral("3 fichiers déplacés")))
        << real.report().value_or(real.error().value_or(QString())).toStdString();
    EXPECT_EQ(QDir(fonts).entryList(QDir::Files),
        (QStringList { QStringLiteral("measure-sans.ttf"), QStringLiteral("plain-italic.ttf") }));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            const auto* remaining = child<QLabel>(view, "remainingText");
            return remaining
                && remaining->text() == QStringLiteral("2 fichiers de police restent dans ~/.local/share/fonts.");
        },
        kEventuallyMs));
}

// A font whose name is not UTF-8 (a Latin-1 "Caf\xe9.ttf" from an old archive) stayed in the fonts folder
// after a take-over, and nothing said so. The question says it stays and why before anything moves, in
// both languages, naming it as its name reads; the move takes the others, leaves it byte for byte where it
// was, and its result says it again.
TEST_F(LibraryManagerViewTest, theMoveQuestionSaysWhichFontStaysAndWhy_aNameNotInUtf8WasLeftUnsaid)
{
    const QString fonts = Paths::userFontsFolder();
    ASSERT_TRUE(QDir().mkpath(fonts));
    ASSERT_TRUE(QFile::copy(
        Sandbox::fixture(QStringLiteral("plain-regular.ttf")), fonts + QStringLiteral("/plain-regular.ttf")));
    // The second name would read as markup, its tag taken for italics.
    const QByteArray odd[]
        = { QFile::encodeName(fonts) + "/Caf\xe9.ttf", QFile::encodeName(fonts) + "/<i>\xe9t\xe9.otf" };
    const QByteArray bytes[] = { bytesOf(Sandbox::fixture(QStringLiteral("plain-bold.ttf"))),
        bytesOf(Sandbox::fixture(QStringLiteral("plain-italic.ttf"))) };
    NativeNamedFiles written;
    for (int i = 0; i < 2; ++i) {
        ASSERT_FALSE(bytes[i].isEmpty());
        ASSERT_TRUE(written.write(odd[i], bytes[i]));
    }
    LibraryManager real(*state);
    // The sheet as it opens in the language of the moment: its plan gives the reasons in that language.
    const auto sheet = [&] {
        auto view = std::make_unique<LibraryManagerView>(real, state->library(), state->activation());
        view->show();
        EXPECT_TRUE(QTest::qWaitFor([&] { return view->plan().has_value(); }, kEventuallyMs));
        EXPECT_EQ(view->plan().value_or(LibraryMover::Plan {}).files.size(), 1);
        child<QCheckBox>(*view, "backupToggle")->setChecked(false);
        child<QPushButton>(*view, "startButton")->click();
        return view;
    };

    const QChar replaced = QChar::ReplacementCharacter;
    const QString shown[] = { QStringLiteral("<i>") + replaced + QLatin1Char('t') + replaced + QStringLiteral(".otf"),
        QStringLiteral("Caf") + replaced + QStringLiteral(".ttf") };
    const struct {
        const char* table;
        QString question;
    } languages[] = {
        { "",
            QStringLiteral("Les fichiers quittent ~/.local/share/fonts pour ~/.local/share/Glyphora/Library. Aucun "
                           "n'est supprimé, et « Tout restaurer » les remettra exactement à leur place. 2 fichiers "
                           "de police resteront où ils sont : « %1 », « %2 » (son nom n'est pas écrit en UTF-8).")
                .arg(shown[0], shown[1]) },
        { ":/i18n/glyphora_en.qm",
            QStringLiteral("The files leave ~/.local/share/fonts for ~/.local/share/Glyphora/Library. None is "
                           "deleted, and “Restore All” will put them back exactly where they were. 2 font files will "
                           "stay where they are: “%1”, “%2” (its name is not written in UTF-8).")
                .arg(shown[0], shown[1]) },
    };
    for (const auto& [table, question] : languages) {
        SCOPED_TRACE(*table ? "English" : "French");
        QTranslator translator;
        if (*table) {
            ASSERT_TRUE(translator.load(QLatin1String(table)));
            QCoreApplication::installTranslator(&translator);
        }
        const auto view = sheet();
        QMessageBox* box = view->confirmation();
        ASSERT_TRUE(box);
        EXPECT_EQ(plain(box->informativeText()), question);
        // The sheet's plan says it as well, as it would with nothing else to move and so no question.
        const SelectableText* staying = child<SelectableText>(*view, "leftOutFonts");
        ASSERT_TRUE(staying);
        EXPECT_TRUE(question.endsWith(QLatin1Char(' ') + staying->text())) << staying->text().toStdString();
        const QLabel* informative = informativeLabel(*box);
        ASSERT_TRUE(informative);
        EXPECT_EQ(informative->textFormat(), Qt::PlainText);
        box->findChild<QPushButton*>(QStringLiteral("cancelButton"))->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !view->confirmation(); }, kEventuallyMs));
        QCoreApplication::removeTranslator(&translator);
    }

    const auto view = sheet();
    ASSERT_TRUE(view->confirmation());
    view->confirmation()->findChild<QPushButton*>(QStringLiteral("confirmButton"))->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !real.working(); }, kEventuallyMs));
    EXPECT_EQ(real.manifest().entries.size(), 1);
    EXPECT_FALSE(QFileInfo::exists(fonts + QStringLiteral("/plain-regular.ttf")));
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(bytesAtNativeName(odd[i]), bytes[i]) << odd[i].constData();
    EXPECT_TRUE(real.error().value_or(QString()).endsWith(
        QStringLiteral("2 fichiers n'ont pas pu être déplacés : « %1 », « %2 » (son nom n'est pas écrit en UTF-8).")
            .arg(shown[0], shown[1])))
        << real.error().value_or(real.report().value_or(QString())).toStdString();
}

TEST_F(LibraryManagerViewTest, runningMoveShowsOnlyProgressThenTheMigratedStateAndItsResult)
{
    holdRebuild = true;
    auto view = open(planOf(3));
    child<QPushButton>(*view, "startButton")->click();
    view->confirmation()->findChild<QPushButton*>(QStringLiteral("confirmButton"))->click();
    EXPECT_EQ(view->section(), LibraryManagerView::Section::progress);
    EXPECT_FALSE(child<QWidget>(*view, "notMigratedSection"));
    EXPECT_TRUE(child<QPushButton>(*view, "closeButton")->isEnabled());
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return child<QLabel>(*view, "progressText")->text() == QStringLiteral("Déplacement 1 / 3 — B.otf"); },
        kEventuallyMs));
    EXPECT_EQ(child<QProgressBar>(*view, "progressBar")->value(), 333);
    // The result shows while the index is still being rebuilt, above the progress.
    ASSERT_TRUE(QTest::qWaitFor([&] { return child<QWidget>(*view, "resultBox") != nullptr; }, kEventuallyMs));
    EXPECT_EQ(view->section(), LibraryManagerView::Section::progress);
    emit gate.opened();

    ASSERT_TRUE(
        QTest::qWaitFor([&] { return view->section() == LibraryManagerView::Section::migrated; }, kEventuallyMs));
    EXPECT_EQ(child<QLabel>(*view, "subtitle")->text(), QStringLiteral("Gérée par Glyphora"));
    auto* box = child<QWidget>(*view, "resultBox");
    ASSERT_TRUE(box);
    EXPECT_FALSE(box->property("isError").toBool());
    EXPECT_EQ(child<SelectableText>(*box, "resultText")->text(),
        QStringLiteral("3 fichiers déplacés et réactivés. Une sauvegarde complète a été conservée."));
}

TEST_F(LibraryManagerViewTest, migratedSectionListsTheStateRows)
{
    for (const bool withBackup : { false, true }) {
        onDisk = manifestOf(2, withBackup ? std::optional(QStringLiteral("/data/backup-1")) : std::nullopt);
        auto view = open(planOf(0));
        EXPECT_EQ(view->section(), LibraryManagerView::Section::migrated);
        QStringList expected { QStringLiteral("Fichiers gérés"), QStringLiteral("Taille"), QStringLiteral("Actives") };
        if (withBackup)
            expected.append(QStringLiteral("Sauvegarde"));
        expected.append(QStringLiteral("Migrée le"));
        const auto* section = child<QWidget>(*view, "migratedSection");
        const Section2* status = section->findChildren<Section2*>().first();
        EXPECT_EQ(status->title(), QStringLiteral("ÉTAT"));
        EXPECT_EQ(fieldLabels(*status), expected);
        EXPECT_EQ(fieldValue(*view, QStringLiteral("Fichiers gérés")), QStringLiteral("2"));
        if (withBackup) {
            const Field* backup = status->findChildren<Field*>().at(3);
            EXPECT_TRUE(backup->isMono());
            EXPECT_EQ(backup->value(), QStringLiteral("/data/backup-1"));
        }
    }
}

// After a second take-over the sheet named only the newest backup, and gave the first take-over's date as
// if it were the only one.
TEST_F(LibraryManagerViewTest, everyBackupFolderKeptIsNamedWithItsDateAndTheDateLineSaysWhichTakeOverItIs)
{
    const QString beside = QFileInfo(LibraryMover::managedLibraryURL()).path();
    const QString first = beside + QStringLiteral("/backup-2025-12-01-090000");
    const QString second = beside + QStringLiteral("/backup-2026-03-04-050607");
    ASSERT_TRUE(QDir().mkpath(first));
    ASSERT_TRUE(QDir().mkpath(second));
    onDisk = manifestOf(6, second);
    auto view = open(planOf(0));
    QStringList backups;
    for (const Field* field : view->findChildren<Field*>()) {
        if (field->label() == QStringLiteral("Sauvegarde"))
            backups.append(field->value());
    }
    EXPECT_EQ(backups,
        (QStringList { Paths::displayPath(first) + QStringLiteral(" — 1 déc. 2025 09:00"),
            Paths::displayPath(second) + QStringLiteral(" — 4 mars 2026 05:06") }));
    EXPECT_TRUE(fieldValue(*view, QStringLiteral("Migrée le")).endsWith(QStringLiteral(" (première prise en main)")));
}

// After nineteen take-overs the sheet's backup rows pushed « Tout restaurer » below its visible part.
// However many backups it names, the sheet opens with its actions in view.
TEST_F(LibraryManagerViewTest, theSheetsActionsStayInViewHoweverManyBackupsItNames_restoreWasPushedOutOfView)
{
    const QString beside = QFileInfo(LibraryMover::managedLibraryURL()).path();
    for (const int backups : { 1, 19 }) {
        SCOPED_TRACE(testing::Message() << backups << " backups");
        QString last;
        for (int day = 1; day <= backups; ++day) {
            last = beside + QStringLiteral("/backup-2026-01-%1-090000").arg(day, 2, 10, QLatin1Char('0'));
            ASSERT_TRUE(QDir().mkpath(last));
        }
        onDisk = manifestOf(6, last);
        auto view = open(planOf(0));
        QApplication::processEvents();
        int named = 0;
        for (const Field* field : view->findChildren<Field*>())
            named += field->label() == QStringLiteral("Sauvegarde") ? 1 : 0;
        EXPECT_EQ(named, backups);
        QWidget* viewport = child<QScrollArea>(*view, "scrollArea")->viewport();
        for (const char* name : { "activateAllButton", "deactivateAllButton", "restoreButton" }) {
            const auto* button = child<QPushButton>(*view, name);
            ASSERT_TRUE(button) << name;
            const QRect shown(button->mapTo(viewport, QPoint(0, 0)), button->size());
            EXPECT_TRUE(viewport->rect().contains(shown))
                << name << " at " << shown.bottom() << " in " << viewport->height();
        }
    }
}

// With three backups and fonts left to move, « Tout restaurer » lay below the sheet's visible part at its
// own size, in French as in English. It stays in view whatever the sheet holds above it.
TEST_F(LibraryManagerViewTest, restoreStaysInViewWithThreeBackupsInAHalfMovedLibrary_itWasBelowTheFold)
{
    const QString beside = QFileInfo(LibraryMover::managedLibraryURL()).path();
    for (const int backups : { 3, 19 }) {
        QString last;
        for (int day = 1; day <= backups; ++day) {
            last = beside + QStringLiteral("/backup-2026-01-%1-090000").arg(day, 2, 10, QLatin1Char('0'));
            ASSERT_TRUE(QDir().mkpath(last));
        }
        for (const char* table : { "", ":/i18n/glyphora_en.qm" }) {
            SCOPED_TRACE(testing::Message() << backups << " backups, " << (*table ? "English" : "French"));
            QTranslator translator;
            if (*table) {
                ASSERT_TRUE(translator.load(QLatin1String(table)));
                QCoreApplication::installTranslator(&translator);
            }
            onDisk = manifestOf(6, last);
            auto view = open(planOf(18));
            QApplication::processEvents();
            ASSERT_TRUE(child<QWidget>(*view, "remainingSection"));
            EXPECT_EQ(view->size(), QSize(LibraryManagerView::kWidth, LibraryManagerView::kHeight));
            const auto* button = child<QPushButton>(*view, "restoreButton");
            ASSERT_TRUE(button);
            EXPECT_TRUE(button->isVisibleTo(view.get()));
            // Within the part of the sheet it lies in: the scrolled content's visible part, or the sheet.
            QWidget* viewport = child<QScrollArea>(*view, "scrollArea")->viewport();
            QWidget* frame = viewport->isAncestorOf(button) ? viewport : view.get();
            const QRect shown(button->mapTo(frame, QPoint(0, 0)), button->size());
            EXPECT_TRUE(frame->rect().contains(shown)) << shown.bottom() << " in " << frame->height();
            QCoreApplication::removeTranslator(&translator);
        }
    }
}

TEST_F(LibraryManagerViewTest, restoreDialogRestoresAndTheSheetGoesBackToThePlan)
{
    onDisk = manifestOf(3);
    auto view = open(planOf(3));
    child<QPushButton>(*view, "restoreButton")->click();
    QMessageBox* box = view->confirmation();
    ASSERT_TRUE(box);
    EXPECT_EQ(plain(box->text()), QStringLiteral("Tout remettre dans ~/.local/share/fonts ?"));
    onDisk = manifestOf(0);
    box->findChild<QPushButton*>(QStringLiteral("confirmButton"))->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !manager->working(); }, kEventuallyMs));
    EXPECT_EQ(calls, QStringList { QStringLiteral("restore") });
    EXPECT_EQ(view->section(), LibraryManagerView::Section::notMigrated);
    EXPECT_EQ(child<SelectableText>(*view, "resultText")->text(), QStringLiteral("3 fichiers remis en place."));
}

// Files left in the fonts folder (a move that stopped, fonts added since) can still be taken over, and a
// partial result is told in the warning style.
TEST_F(LibraryManagerViewTest, migratedSheetOffersTheTakeOverWhileFilesRemain)
{
    onDisk = manifestOf(2);
    auto view = open(planOf(0));
    EXPECT_EQ(view->section(), LibraryManagerView::Section::migrated);
    EXPECT_FALSE(child<QWidget>(*view, "remainingSection"));
    EXPECT_FALSE(child<QPushButton>(*view, "startButton"));

    migration.moved = 1;
    migration.notMoved
        = { { QStringLiteral("Sous/A.otf"), QStringLiteral("Aucun espace disponible sur le périphérique") },
              { QStringLiteral("B.otf"), QStringLiteral("Aucun espace disponible sur le périphérique") } };
    view = open(planOf(2));
    ASSERT_TRUE(child<QWidget>(*view, "remainingSection"));
    EXPECT_EQ(child<QLabel>(*view, "remainingText")->text(),
        QStringLiteral("2 fichiers de police restent dans ~/.local/share/fonts."));
    const int plans = plansMade;
    child<QCheckBox>(*view, "backupToggle")->setChecked(false);
    child<QPushButton>(*view, "startButton")->click();
    view->confirmation()->findChild<QPushButton*>(QStringLiteral("confirmButton"))->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !manager->working(); }, kEventuallyMs));
    EXPECT_EQ(calls, QStringList { QStringLiteral("migrate without") });
    auto* box = child<QWidget>(*view, "resultBox");
    ASSERT_TRUE(box);
    EXPECT_TRUE(box->property("isError").toBool());
    EXPECT_EQ(child<SelectableText>(*box, "resultText")->text(),
        QStringLiteral("1 fichier déplacé et réactivé. 2 fichiers n'ont pas pu être déplacés : « Sous/A.otf », "
                       "« B.otf » (Aucun espace disponible sur le périphérique)."));
    // The figures follow the folder as the move left it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return plansMade == plans + 1; }, kEventuallyMs));
}

// Escape once did nothing, and Ctrl+Escape alone closed the sheet, a key some desktops keep for themselves.
TEST_F(LibraryManagerViewTest, escapeClosesTheSheetAsCtrlEscapeAndTheButtonDo)
{
    auto view = open(planOf(1));
    QTest::keyClick(view.get(), Qt::Key_Escape);
    EXPECT_FALSE(view->isVisible());
    view = open(planOf(1));
    EXPECT_EQ(child<QPushButton>(*view, "closeButton")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Escape));
    child<QPushButton>(*view, "closeButton")->click();
    EXPECT_FALSE(view->isVisible());
    // While a confirmation is open, Escape answers it and leaves the sheet.
    view = open(planOf(1));
    child<QPushButton>(*view, "startButton")->click();
    ASSERT_TRUE(view->confirmation());
    QTest::keyClick(view->confirmation(), Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !view->confirmation(); }, kEventuallyMs));
    EXPECT_TRUE(view->isVisible());
    EXPECT_TRUE(calls.isEmpty());
}

// "Tout restaurer" with a file that could not come back once left its orange report below the take-over
// of the files remaining, out of sight: the report of an ended operation comes first, in view.
TEST_F(LibraryManagerViewTest, theReportOfAnEndedOperationIsInViewAboveWhatTheSheetOffersNext)
{
    onDisk = manifestOf(17);
    auto view = open(planOf(16));
    // Shorter than the sheet, as its content is with larger fonts: the user scrolled down to the restore.
    view->setFixedHeight(LibraryManagerView::kHeight / 2);
    QScrollBar* bar = child<QScrollArea>(*view, "scrollArea")->verticalScrollBar();
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->maximum() > 0; }, kEventuallyMs));
    bar->setValue(bar->maximum());
    ASSERT_GT(bar->value(), 0);

    restore.report.restored = 16;
    restore.report.notReturned = 1;
    restore.report.firstReason = QStringLiteral("Un autre fichier occupe sa place");
    onDisk = manifestOf(1);
    child<QPushButton>(*view, "restoreButton")->click();
    view->confirmation()->findChild<QPushButton*>(QStringLiteral("confirmButton"))->click();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !manager->working() && child<QWidget>(*view, "remainingSection"); }, kEventuallyMs));
    QCoreApplication::sendPostedEvents();
    auto* box = child<QWidget>(*view, "resultBox");
    ASSERT_TRUE(box);
    EXPECT_TRUE(box->property("isError").toBool());
    EXPECT_TRUE(child<SelectableText>(*box, "resultText")->text().contains(QStringLiteral("n'a pas pu revenir")));
    QWidget* viewport = child<QScrollArea>(*view, "scrollArea")->viewport();
    const QRect shown(box->mapTo(viewport, QPoint(0, 0)), box->size());
    EXPECT_TRUE(viewport->rect().contains(shown)) << shown.y() << " in " << viewport->height();
    auto* start = child<QPushButton>(*view, "startButton");
    ASSERT_TRUE(start);
    EXPECT_LT(box->mapTo(viewport, QPoint(0, 0)).y(), start->mapTo(viewport, QPoint(0, 0)).y());
}

// A file name of 255 bytes, one word with no space in it, widened the sheet's content past its right edge:
// the sentence naming it was cut, its reason out of view. Each place the sheet names such a file keeps
// within the sheet's width and shows the whole sentence.
TEST_F(LibraryManagerViewTest, aLongFileNameStaysWithinTheSheetAndItsReasonShows_itRanPastTheRightEdge)
{
    const QString name = QString(251, QLatin1Char('W')) + QStringLiteral(".ttf");
    ASSERT_EQ(name.toUtf8().size(), 255);
    const QString reason = QStringLiteral("son nom n'est pas écrit en UTF-8");
    struct Case {
        const char* where;
        const char* notice; // the widget that names the file; empty for the rows of the file list
        bool moves;
    };
    const Case cases[] = {
        { "the plan's fonts left where they are", "leftOutFonts", false },
        { "the report of a take-over that left it", "resultText", true },
        { "the file list", "", false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        LibraryMover::Plan plan = planOf(2);
        plan.files.append(QStringLiteral("/fonts/") + name);
        plan.leftOut = { { name, reason } };
        migration.notMoved = { { name, reason } };
        auto view = open(plan);
        if (c.moves) {
            child<QPushButton>(*view, "startButton")->click();
            view->confirmation()->findChild<QPushButton*>(QStringLiteral("confirmButton"))->click();
            ASSERT_TRUE(QTest::qWaitFor([&] { return child<QWidget>(*view, "resultBox"); }, kEventuallyMs));
        }
        if (!*c.notice)
            child<QToolButton>(*view, "listDisclosure")->click();
        QCoreApplication::sendPostedEvents();
        QWidget* viewport = child<QScrollArea>(*view, "scrollArea")->viewport();
        auto* content = child<QWidget>(*view, "content");
        ASSERT_TRUE(content);
        EXPECT_LE(content->width(), viewport->width());
        QWidget* notice = *c.notice ? child<QWidget>(*view, c.notice) : child<QWidget>(*view, "fileList");
        ASSERT_TRUE(notice);
        EXPECT_LE(notice->mapTo(viewport, QPoint(notice->width(), 0)).x(), viewport->width());
        if (*c.notice) {
            // Wrapped whole, down to the reason at its end.
            EXPECT_TRUE(notice->property("text").toString().contains(reason));
            EXPECT_TRUE(notice->hasHeightForWidth());
            EXPECT_GE(notice->height(), notice->heightForWidth(notice->width()));
        }
    }
}

// The move question named a font staying behind by its 255-byte name, one word that its label breaks
// nowhere: the box grew to its widest and the name was cut at its right edge. The name now breaks anywhere
// when it must, so the question reads whole, down to the reason at its end.
TEST_F(LibraryManagerViewTest, mendedMoveQuestion_aLongNameOfAFontStayingBehindRanPastTheBoxEdge)
{
    const QString name = QString(251, QLatin1Char('W')) + QStringLiteral(".ttf");
    const QString reason = QStringLiteral("impossible de le lire");
    LibraryMover::Plan plan = planOf(2);
    plan.leftOut = { { name, reason } };
    auto view = open(plan);
    child<QPushButton>(*view, "startButton")->click();
    QMessageBox* box = view->confirmation();
    ASSERT_TRUE(box);
    QCoreApplication::sendPostedEvents();
    QLabel* informative = informativeLabel(*box);
    ASSERT_TRUE(informative);
    EXPECT_TRUE(plain(informative->text()).endsWith(QStringLiteral("« %1 » (%2).").arg(name, reason)));
    // Its narrowest is its widest unbreakable piece: the box gives the label at least that.
    EXPECT_LE(informative->minimumSizeHint().width(), informative->width());
    box->findChild<QPushButton*>(QStringLiteral("cancelButton"))->click();
}

// With a long data folder whose names hold dashes and spaces: the move confirmation breaks its paths only
// at separators, and the restore box's title bar names the action, which no window manager cuts short.
TEST_F(LibraryManagerViewTest, confirmationsWrapPathsAtSeparatorsAndKeepTheirTitleWhole)
{
    const QString dataHome = sandbox.path(QStringLiteral("glyphora-capture-home/Données de test/share"));
    ScopedEnvironment data("XDG_DATA_HOME", dataHome.toUtf8());
    onDisk = manifestOf(0);
    auto view = open(planOf(3));
    child<QPushButton>(*view, "startButton")->click();
    QMessageBox* box = view->confirmation();
    ASSERT_TRUE(box);
    QCoreApplication::sendPostedEvents();
    QLabel* informative = informativeLabel(*box);
    ASSERT_TRUE(informative);
    EXPECT_TRUE(plain(informative->text()).contains(Paths::displayPath(dataHome + QStringLiteral("/fonts"))));
    // Laid out as the label lays it out, at its width.
    QTextLayout layout(informative->text(), informative->font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QStringList lines;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(informative->contentsRect().width());
        lines.append(informative->text().mid(line.textStart(), line.textLength()));
    }
    layout.endLayout();
    ASSERT_GT(lines.size(), 2);
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        // A line ends with a space between words or with a separator, never inside a folder name.
        const QString line = plain(lines.at(i));
        EXPECT_TRUE(line.endsWith(QLatin1Char(' ')) || line.endsWith(QLatin1Char('/'))) << line.toStdString();
        EXPECT_FALSE(lines.at(i).endsWith(QChar(0x00A0))) << line.toStdString();
    }
    box->findChild<QPushButton*>(QStringLiteral("cancelButton"))->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view->confirmation(); }, kEventuallyMs));

    onDisk = manifestOf(3);
    view = open(planOf(0));
    child<QPushButton>(*view, "restoreButton")->click();
    box = view->confirmation();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->windowTitle(), QStringLiteral("Tout restaurer"));
    EXPECT_EQ(plain(box->text()),
        QStringLiteral("Tout remettre dans %1 ?").arg(Paths::displayPath(dataHome + QStringLiteral("/fonts"))));
    box->findChild<QPushButton*>(QStringLiteral("cancelButton"))->click();
}

} // namespace

#include "LibraryManagerViewTest.moc"
