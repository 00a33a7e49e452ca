// The capture diagnostics end to end: tools/capture.sh runs the real program under xvfb-run over three
// known fonts, with one set of options per case, and the case reads back the files it wrote. The script
// waits for the program's files (there is no fixed wait here), so a slow machine only makes a case slower.
#include "Sandbox.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#ifndef GLYPHORA_BUILD_DIR
#error "GLYPHORA_BUILD_DIR must name the build folder"
#endif

namespace {

// The script's own bound on its wait, and this test's on the whole run: both far above the usual 10 to 20 s.
constexpr int kScriptLimitSeconds = 90;
// Twenty seconds above the script's own limit, so a script that gives up can still print its log
// before this test stops waiting.
constexpr int kRunLimitMs = 110 * 1000;

// One scenario: the options that follow the output path, the side files to check, and whether the
// screenshot must exist and how wide it must be.
struct ScriptCase {
    const char* name;
    QStringList options;
    // Expected side files: name → exact content, a prefix ending in "…", or a pattern after "re:"; "-" for a
    // file that must be absent.
    QList<std::pair<QString, QString>> files;
    // When false, the screenshot must not exist at all, as in the scenarios that end with an error
    // file.
    bool png = true;
    int pngWidth = 0; // 0: any
};

// ctest names the case by what this prints.
void PrintTo(const ScriptCase& script, std::ostream* os)
{
    *os << script.name;
}

// A file that cannot be opened reads as -, which is how a case states that a file must be absent.
QString textOrDash(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("-");
    return QString::fromUtf8(file.readAll());
}

class CaptureScriptTest : public ::testing::TestWithParam<ScriptCase> { };

TEST_P(CaptureScriptTest, programWritesItsFilesAndKeepsRunning)
{
    // Without xvfb-run the script cannot give the program a display, so the case is skipped
    // instead of failed.
    if (QStandardPaths::findExecutable(QStringLiteral("xvfb-run")).isEmpty())
        GTEST_SKIP() << "xvfb-run is not installed";
    Sandbox sandbox;
    // The three fixture fonts are copied into the sandbox and handed to the script as FONTS, so
    // every scenario sees the same library.
    const QString fonts = sandbox.copyFixtures(QStringLiteral("fonts"),
        { QStringLiteral("measure-serif.ttf"), QStringLiteral("measure-slab.ttf"),
            QStringLiteral("measure-sans.ttf") });
    // The output folder must exist before the script writes the screenshot and its side files into
    // it.
    QDir().mkpath(sandbox.path(QStringLiteral("out")));
    const QString output = sandbox.path(QStringLiteral("out/shot.png"));

    // The script takes the screenshot path first, then the program options. {out} in an option
    // becomes the sandbox output folder, as for the journal path.
    QStringList arguments { QStringLiteral(GLYPHORA_TOOLS_DIR "/capture.sh"), output };
    for (const QString& option : GetParam().options)
        arguments.append(QString(option).replace(QStringLiteral("{out}"), sandbox.path(QStringLiteral("out"))));

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("BUILD_DIR"), QStringLiteral(GLYPHORA_BUILD_DIR));
    environment.insert(QStringLiteral("FONTS"), fonts);
    environment.insert(QStringLiteral("LIMIT"), QString::number(kScriptLimitSeconds));
    // The French interface, whose texts the options name; Google Fonts answers from nowhere.
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("fr_FR.UTF-8"));
    environment.insert(QStringLiteral("LANG"), QStringLiteral("fr_FR.UTF-8"));
    environment.insert(QStringLiteral("GLYPHORA_GOOGLE_FONTS_SITE"), QStringLiteral("http://127.0.0.1:9"));
    environment.insert(QStringLiteral("GLYPHORA_GOOGLE_FONTS_CSS_API"), QStringLiteral("http://127.0.0.1:9"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));

    QProcess script;
    script.setProcessEnvironment(environment);
    // Merging standard error into the log lets a failure message show everything the script and
    // the program printed.
    script.setProcessChannelMode(QProcess::MergedChannels);
    // Running the script through /bin/sh does not depend on its execute bit.
    script.start(QStringLiteral("/bin/sh"), arguments);
    // The ASSERT stops the case here, since the files checked below are not complete while the
    // script is still running.
    ASSERT_TRUE(script.waitForFinished(kRunLimitMs)) << "capture.sh did not end";
    const QString log = QString::fromLocal8Bit(script.readAll());
    EXPECT_EQ(script.exitCode(), 0) << log.toStdString();

    if (GetParam().png) {
        QImageReader png(output);
        EXPECT_TRUE(png.canRead()) << log.toStdString();
        if (GetParam().pngWidth > 0) {
            EXPECT_EQ(png.size().width(), GetParam().pngWidth);
        }
    } else {
        EXPECT_FALSE(QFile::exists(output));
    }
    // A name with a slash is a full path that may contain {out}. Any other name is a side file
    // next to the shot, so etat.txt is read from out/shot.png.etat.txt.
    for (const auto& [name, expected] : GetParam().files) {
        const QString path = name.contains(QLatin1Char('/'))
            ? QString(name).replace(QStringLiteral("{out}"), sandbox.path(QStringLiteral("out")))
            : output + QLatin1Char('.') + name;
        const QString text = textOrDash(path);
        // Three ways to match: re: treats the rest as a regular expression, a trailing ellipsis
        // asks only for that prefix, and anything else must be equal, including - for absence.
        if (expected.startsWith(QStringLiteral("re:")))
            EXPECT_TRUE(QRegularExpression(expected.mid(3)).match(text).hasMatch())
                << name.toStdString() << ": " << text.toStdString();
        else if (expected.endsWith(QChar(0x2026)))
            EXPECT_TRUE(text.startsWith(expected.chopped(1))) << name.toStdString() << ": " << text.toStdString();
        else
            EXPECT_EQ(text, expected) << name.toStdString() << "\n" << log.toStdString();
    }
}

// The two family lines of the state report when no family is selected on either side.
const QString kNoFamily = QStringLiteral("bibliotheque=-\ngoogle=-\n");

// Each scenario runs the whole program once, and the lambda's result, the case name, is how the
// test is reported. The two cases that expect an error file also expect no screenshot.
INSTANTIATE_TEST_SUITE_P(Scenarios, CaptureScriptTest,
    ::testing::Values(
        ScriptCase { "width", { "--largeur", "1200" }, { { "etat.txt", "section=all\n" + kNoFamily } }, true, 1200 },
        ScriptCase {
            "googleSection", { "--section", "google" }, { { "etat.txt", "section=googleFonts\n" + kNoFamily } } },
        ScriptCase { "revealFromGoogle", { "--reveler-depuis-google", "Probe Beta" },
            { { "etat.txt", "section=all\nbibliotheque=Probe Beta\ngoogle=-\n" } } },
        ScriptCase { "keyboardSteps", { "--descendre", "2" },
            { { "etat.txt", "section=all\nbibliotheque=Probe Beta\ngoogle=-\n" } } },
        ScriptCase { "arrowsInTheSidebar", { "--touches-bas", "3", "--clic-barre-laterale", "x" },
            { { "focus.txt", "clic barre laterale : focus pris\n" },
                { "etat.txt", "section=all\nbibliotheque=Probe Gamma\ngoogle=-\n" } } },
        ScriptCase { "arrowsStayInTheSearchField", { "--focaliser", "Rechercher une police", "--touches-bas", "3" },
            { { "etat.txt", "section=all\n" + kNoFamily }, { "erreur.txt", "-" } } },
        ScriptCase { "missingPlaceholder", { "--focaliser", "Nulle part", "--descendre", "1" },
            { { "erreur.txt", "Aucun champ avec le texte d'invite : Nulle part" }, { "etat.txt", "-" } }, false },
        ScriptCase { "missingFamily", { "--reveler-depuis-google", "Probe Omega" },
            { { "erreur.txt", "Famille introuvable dans la bibliotheque : Probe Omega" }, { "etat.txt", "-" } },
            false },
        ScriptCase { "hoverToolbarControl", { "--survol", "20,32" },
            { { "trace.txt",
                  "re:^ancres=\\d+ point=\\(20\\.0, 32\\.0\\)\n[\\s\\S]*\nretenue=\\([^)]+\\) crochet=true$" },
                { "bulle.txt", "HelpBubble (…" }, { "position.txt", "bulle a (…" }, { "bulle.png.erreur.txt", "-" },
                { "etat.txt", "section=all\n" + kNoFamily } } },
        ScriptCase { "targetJournal", { "--journal-cible", "{out}/journal.txt" },
            { { "{out}/journal.txt",
                  "re:^0s  premier plan=[^\n]+  cible=aucune  recentes=\\[\\]  fenetre=aucune\n1s  premier plan=" },
                { "etat.txt", "section=all\n" + kNoFamily } } }),
    [](const ::testing::TestParamInfo<ScriptCase>& caseInfo) { return std::string(caseInfo.param.name); });

} // namespace
