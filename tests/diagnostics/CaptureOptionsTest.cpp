/*
 * Checks how the window-capture options are read from the command line, and when a target-journal
 * path is requested. describe flattens a parse result into one line with a fixed field order and
 * absent fields left out, so each table row can state the whole outcome as one string. parse takes
 * the program's arguments, program name first, plus a folder that relative output paths are
 * resolved against. It returns nothing unless --capture-fenetre is followed by a value.
 */
#include "diagnostics/CaptureOptions.h"
#include "app/Browsing.h"
#include "diagnostics/TargetJournal.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// The options as one line, absent ones left out, so a table row states everything a parse gave.
QString describe(const std::optional<CaptureOptions>& options)
{
    // No result means no capture was requested, whatever else the arguments hold.
    if (!options)
        return QStringLiteral("none");
    QStringList parts { QStringLiteral("output=") + options->output };
    if (options->width)
        parts << QStringLiteral("width=") + QString::number(*options->width);
    if (options->revealFamily)
        parts << QStringLiteral("reveal=") + *options->revealFamily;
    if (options->section)
        parts << QStringLiteral("section=") + *options->section;
    if (options->viewMode)
        parts << QStringLiteral("view=") + Browsing::rawValue(*options->viewMode);
    if (options->placeholder)
        parts << QStringLiteral("placeholder=") + *options->placeholder;
    if (options->keyPresses)
        parts << QStringLiteral("keys=") + QString::number(*options->keyPresses);
    // The sidebar click is only a flag in the result, so only its presence is written.
    if (options->sidebarFocus)
        parts << QStringLiteral("sidebar");
    if (options->steps)
        parts << QStringLiteral("steps=") + QString::number(*options->steps);
    // Every parsed hover number is written, not just two, so a row can show how many numbers the
    // parse kept.
    if (options->hoverPoint) {
        QStringList numbers;
        for (const double number : *options->hoverPoint)
            numbers << QString::number(number);
        parts << QStringLiteral("hover=[") + numbers.join(QLatin1Char(' ')) + QLatin1Char(']');
    }
    return parts.join(QLatin1Char(' '));
}

struct OptionCase {
    QStringList arguments;
    QString expected;
};

TEST(CaptureOptions, parsesTheCommandLine)
{
    // The first occurrence of an option wins, for the output as for widths. Relative outputs are
    // resolved and cleaned, so ../a.png from /work/shots becomes /work/a.png. A bad width or count
    // is dropped while the capture stays. 9223372036854775808 is one past the 64-bit maximum and
    // is refused. In 120, 80 the piece with a leading space is refused, leaving one number.
    const OptionCase cases[] = {
        { {}, "none" },
        { { "--largeur", "900" }, "none" },
        { { "--capture-fenetre" }, "none" },
        { { "--largeur", "900", "--capture-fenetre" }, "none" },
        { { "--capture-fenetre", "/tmp/a.png" }, "output=/tmp/a.png" },
        { { "--capture-fenetre", "../a.png" }, "output=/work/a.png" },
        { { "--capture-fenetre", "b/./a.png" }, "output=/work/shots/b/a.png" },
        { { "--capture-fenetre", "/tmp/a.png", "--capture-fenetre", "/tmp/b.png" }, "output=/tmp/a.png" },
        // Widths: one finite number above 0, the whole text.
        { { "--capture-fenetre", "/a", "--largeur", "900" }, "output=/a width=900" },
        { { "--capture-fenetre", "/a", "--largeur", "+1200.5" }, "output=/a width=1200.5" },
        { { "--capture-fenetre", "/a", "--largeur", "1e3" }, "output=/a width=1000" },
        { { "--capture-fenetre", "/a", "--largeur", "9OO" }, "output=/a" },
        { { "--capture-fenetre", "/a", "--largeur", " 900" }, "output=/a" },
        { { "--capture-fenetre", "/a", "--largeur", "900px" }, "output=/a" },
        { { "--capture-fenetre", "/a", "--largeur", "nan" }, "output=/a" },
        { { "--capture-fenetre", "/a", "--largeur", "inf" }, "output=/a" },
        { { "--capture-fenetre", "/a", "--largeur", "1e999" }, "output=/a" },
        { { "--capture-fenetre", "/a", "--largeur", "0" }, "output=/a" },
        { { "--capture-fenetre", "/a", "--largeur", "-900" }, "output=/a" },
        { { "--capture-fenetre", "/a", "--largeur", "+-9" }, "output=/a" },
        { { "--capture-fenetre", "/a", "--largeur", "" }, "output=/a" },
        { { "--capture-fenetre", "/a", "--largeur" }, "output=/a" },
        { { "--capture-fenetre", "/a", "--largeur", "800", "--largeur", "900" }, "output=/a width=800" },
        // Texts are taken as they are, even when they look like options.
        { { "--capture-fenetre", "/a", "--reveler-depuis-google", "Probe Alpha" }, "output=/a reveal=Probe Alpha" },
        { { "--capture-fenetre", "/a", "--section", "--affichage", "list" },
            "output=/a section=--affichage view=list" },
        { { "--capture-fenetre", "/a", "--section", "musique" }, "output=/a section=musique" },
        { { "--capture-fenetre", "/a", "--focaliser", "" }, "output=/a placeholder=" },
        { { "--capture-fenetre", "/a", "--affichage", "waterfall" }, "output=/a view=waterfall" },
        { { "--capture-fenetre", "/a", "--affichage", "Grid" }, "output=/a" },
        // Counts: signed whole numbers within 64 bits; below 0 they count as 0.
        { { "--capture-fenetre", "/a", "--touches-bas", "3" }, "output=/a keys=3" },
        { { "--capture-fenetre", "/a", "--touches-bas", "+3" }, "output=/a keys=3" },
        { { "--capture-fenetre", "/a", "--touches-bas", "-2" }, "output=/a keys=0" },
        { { "--capture-fenetre", "/a", "--touches-bas", "-9223372036854775808" }, "output=/a keys=0" },
        { { "--capture-fenetre", "/a", "--touches-bas", "9223372036854775807" }, "output=/a keys=9223372036854775807" },
        { { "--capture-fenetre", "/a", "--touches-bas", "9223372036854775808" }, "output=/a" },
        { { "--capture-fenetre", "/a", "--touches-bas", "3.0" }, "output=/a" },
        { { "--capture-fenetre", "/a", "--touches-bas", "" }, "output=/a" },
        { { "--capture-fenetre", "/a", "--touches-bas", "-" }, "output=/a" },
        { { "--capture-fenetre", "/a", "--descendre", "2" }, "output=/a steps=2" },
        { { "--capture-fenetre", "/a", "--descendre", "deux" }, "output=/a" },
        { { "--capture-fenetre", "/a", "--clic-barre-laterale", "non" }, "output=/a sidebar" },
        { { "--capture-fenetre", "/a", "--clic-barre-laterale" }, "output=/a" },
        // Hover points: numbers between commas; the stage needs exactly two.
        { { "--capture-fenetre", "/a", "--survol", "120,80" }, "output=/a hover=[120 80]" },
        { { "--capture-fenetre", "/a", "--survol", "120,,80," }, "output=/a hover=[120 80]" },
        { { "--capture-fenetre", "/a", "--survol", "120" }, "output=/a hover=[120]" },
        { { "--capture-fenetre", "/a", "--survol", "1,2,3" }, "output=/a hover=[1 2 3]" },
        { { "--capture-fenetre", "/a", "--survol", "120, 80" }, "output=/a hover=[120]" },
        { { "--capture-fenetre", "/a", "--survol", "x,-4.5,nan,inf" }, "output=/a hover=[-4.5]" },
    };
    for (const OptionCase& row : cases) {
        // parse reads the list as the application's full argument list, so the program name goes
        // first, as on a real command line.
        const QStringList arguments = QStringList { QStringLiteral("glyphora") } + row.arguments;
        // /work/shots is the folder that relative output paths are resolved against.
        EXPECT_EQ(describe(CaptureOptions::parse(arguments, QStringLiteral("/work/shots"))), row.expected)
            << arguments.join(QLatin1Char(' ')).toStdString();
    }
}

// requestedPath resolves the value after --journal-cible against the folder. It gives nothing when
// the option has no value or is absent.
TEST(CaptureOptions, journalPathNeedsAFollowingArgument)
{
    const QString folder = QStringLiteral("/work");
    EXPECT_EQ(TargetJournal::requestedPath({ "glyphora", "--journal-cible", "j.txt" }, folder), "/work/j.txt");
    EXPECT_EQ(TargetJournal::requestedPath({ "glyphora", "--journal-cible" }, folder), std::nullopt);
    EXPECT_EQ(TargetJournal::requestedPath({ "glyphora", "--capture-fenetre", "a.png" }, folder), std::nullopt);
}

} // namespace
