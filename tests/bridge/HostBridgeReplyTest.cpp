// Host replies and the results they become: every reply convention, every "@" code, every sentence.
#include "bridge/HostBridge.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTranslator>

namespace {

using Outcome = AppleEventRunner::Outcome;
using Result = HostBridge::ApplyResult;

// One row of the reply table: the runner's outcome, the host it came from, the ApplyResult that
// interpret must return for them, and the sentence that result's message() must read.
struct ReplyCase {
    const char* name;
    Outcome outcome;
    HostApp host;
    Result expected;
    QString message;
};

} // namespace

// The rows show how interpret reads a successful reply. The text is trimmed first. "OK|" at its
// very start gives an applied result. The count comes from the next field when it reads as a
// number as written: "12" gives 12, while "abc", " 4" or nothing give 1. The note after the second
// bar goes through describe. "ERR|" gives a failure whose text goes through describe. Other
// nonblank text is a failure carrying it, and blank text says no reply came. Runner failures map
// -1743 to notAuthorized and -600 or -609 to notRunning; any other code keeps the runner's
// message.
TEST(HostBridgeReplies, eachOutcomeBecomesItsResultAndSentence)
{
    // Short local names keep each row on a few lines; they stand for the four HostApp values
    // assigned here.
    const HostApp ps = HostApp::photoshop;
    const HostApp ai = HostApp::illustrator;
    const HostApp ae = HostApp::afterEffects;
    const HostApp dr = HostApp::davinciResolve;
    // Messages take two shapes. An applied result reads "Appliquée à N éléments dans Host",
    // singular at N = 1, with " — note" added only for a non-empty note. A failure puts the host's
    // name and " : " before its text, even an empty one, as in "Photoshop : ". The unknown-font
    // row therefore names Illustrator twice, once from describe and once from the prefix.
    const ReplyCase cases[] = {
        { "count, empty note, surrounding blanks", Outcome::success(QStringLiteral("  OK|12|  \n")), ps,
            Result::applied(12, ps, QString()), QStringLiteral("Appliquée à 12 éléments dans Photoshop") },
        { "count not a number", Outcome::success(QStringLiteral("OK|abc|done")), ps,
            Result::applied(1, ps, QStringLiteral("done")),
            QStringLiteral("Appliquée à 1 élément dans Photoshop \u2014 done") },
        { "count alone", Outcome::success(QStringLiteral("OK|3")), ps, Result::applied(3, ps),
            QStringLiteral("Appliquée à 3 éléments dans Photoshop") },
        { "marker alone", Outcome::success(QStringLiteral("OK|")), ps, Result::applied(1, ps),
            QStringLiteral("Appliquée à 1 élément dans Photoshop") },
        { "count with a blank is not a number", Outcome::success(QStringLiteral("OK| 4|x")), ps,
            Result::applied(1, ps, QStringLiteral("x")),
            QStringLiteral("Appliquée à 1 élément dans Photoshop \u2014 x") },
        { "note that is a code", Outcome::success(QStringLiteral("OK|2|@RESOLVE_STYLE_SUBSTITUTED:Bold:Regular")), dr,
            Result::applied(2, dr, QStringLiteral("style « Bold » absent de Resolve, « Regular » utilisé")),
            QStringLiteral("Appliquée à 2 éléments dans DaVinci Resolve \u2014 style « Bold » absent de Resolve, « "
                           "Regular » utilisé") },
        { "unknown font names the host twice", Outcome::success(QStringLiteral("ERR|@UNKNOWN_FONT:Foo-Bold")), ai,
            Result::failed(
                QStringLiteral(
                    "Illustrator ne connaît pas la police « Foo-Bold ». Si elle vient d'être activée, attendez "
                    "quelques secondes."),
                ai),
            QStringLiteral("Illustrator : Illustrator ne connaît pas la police « Foo-Bold ». Si elle vient d'être "
                           "activée, attendez quelques secondes.") },
        { "unknown code stays raw", Outcome::success(QStringLiteral("ERR|@SOMETHING_NEW:x")), ps,
            Result::failed(QStringLiteral("@SOMETHING_NEW:x"), ps), QStringLiteral("Photoshop : @SOMETHING_NEW:x") },
        { "error marker alone", Outcome::success(QStringLiteral("ERR|")), ps, Result::failed(QString(), ps),
            QStringLiteral("Photoshop : ") },
        { "style code with one argument", Outcome::success(QStringLiteral("ERR|@RESOLVE_STYLE_SUBSTITUTED:Bold")), dr,
            Result::failed(QStringLiteral("style « Bold » absent de Resolve, «  » utilisé"), dr),
            QStringLiteral("DaVinci Resolve : style « Bold » absent de Resolve, «  » utilisé") },
        { "second argument keeps its colons", Outcome::success(QStringLiteral("ERR|@RESOLVE_STYLE_SUBSTITUTED:A:B:C")),
            dr, Result::failed(QStringLiteral("style « A » absent de Resolve, « B:C » utilisé"), dr),
            QStringLiteral("DaVinci Resolve : style « A » absent de Resolve, « B:C » utilisé") },
        { "one-argument code ignores the second", Outcome::success(QStringLiteral("ERR|@PS_SELECT_TEXT_LAYER:Fond:x")),
            ps, Result::failed(QStringLiteral("Sélectionnez un calque de texte (calque actif : Fond)"), ps),
            QStringLiteral("Photoshop : Sélectionnez un calque de texte (calque actif : Fond)") },
        { "key is case-sensitive", Outcome::success(QStringLiteral("ERR|@no_document")), ps,
            Result::failed(QStringLiteral("@no_document"), ps), QStringLiteral("Photoshop : @no_document") },
        { "plain error text", Outcome::success(QStringLiteral("ERR|Le calque est verrouillé")), ps,
            Result::failed(QStringLiteral("Le calque est verrouillé"), ps),
            QStringLiteral("Photoshop : Le calque est verrouillé") },
        { "empty reply", Outcome::success(QStringLiteral(" \n")), ps,
            Result::failed(QStringLiteral("Aucune réponse du script."), ps),
            QStringLiteral("Photoshop : Aucune réponse du script.") },
        { "other text is the host's own", Outcome::success(QStringLiteral("  Error 8800: General error\n")), ps,
            Result::failed(QStringLiteral("Error 8800: General error"), ps),
            QStringLiteral("Photoshop : Error 8800: General error") },
        { "marker inside a line", Outcome::success(QStringLiteral("result: OK|3")), ps,
            Result::failed(QStringLiteral("result: OK|3"), ps), QStringLiteral("Photoshop : result: OK|3") },
        { "not authorized", Outcome::failure(-1743, QStringLiteral("Not authorized")), ae, Result::notAuthorized(ae),
            QStringLiteral(
                "After Effects n'a pas autorisé Glyphora. Autorisez le scripting externe dans ses préférences.") },
        { "not running", Outcome::failure(-600, QStringLiteral("x")), ps, Result::notRunning(ps),
            QStringLiteral("Photoshop n'est pas lancé.") },
        { "connection gone", Outcome::failure(-609, QStringLiteral("x")), ai, Result::notRunning(ai),
            QStringLiteral("Illustrator n'est pas lancé.") },
        { "runner failure keeps its message", Outcome::failure(-1, QStringLiteral("Script AppleScript invalide.")), ps,
            Result::failed(QStringLiteral("Script AppleScript invalide."), ps),
            QStringLiteral("Photoshop : Script AppleScript invalide.") },
        { "time-out", Outcome::failure(-2, QStringLiteral("Resolve n'a pas répondu en 20 s.")), dr,
            Result::failed(QStringLiteral("Resolve n'a pas répondu en 20 s."), dr),
            QStringLiteral("DaVinci Resolve : Resolve n'a pas répondu en 20 s.") },
    };
    for (const ReplyCase& row : cases) {
        // Names the row in any failure report, since all rows share one loop.
        SCOPED_TRACE(row.name);
        const Result result = HostBridge::interpret(row.outcome, row.host);
        // The result and its sentence are checked separately, so a failing row shows which of the
        // two is wrong.
        EXPECT_EQ(result, row.expected);
        EXPECT_EQ(result.message(), row.message);
    }
}

// describe turns "@KEY" or "@KEY:first:rest" into its sentence. The key must match exactly, and a
// code taking one argument drops anything after a further colon. Text with no known key, including
// a lone "@" or text without "@", comes back unchanged.
TEST(HostBridgeReplies, everyCodeHasItsSentence)
{
    const struct {
        const char* code;
        QString sentence;
    } cases[] = {
        { "@NO_DOCUMENT", QStringLiteral("Aucun document ouvert") },
        { "@NO_SELECTION", QStringLiteral("Aucune sélection") },
        { "@NO_TEXT", QStringLiteral("La sélection ne contient aucun texte") },
        { "@AE_NO_COMP", QStringLiteral("Aucune composition active") },
        { "@AE_NO_LAYER", QStringLiteral("Aucun calque sélectionné") },
        { "@AE_NO_TEXT_LAYER", QStringLiteral("La sélection ne contient aucun calque de texte") },
        { "@RESOLVE_NO_MODULE:/opt/resolve/Developer/Scripting/Modules",
            QStringLiteral("Module de scripting de Resolve introuvable (/opt/resolve/Developer/Scripting/Modules)") },
        { "@RESOLVE_ARGS", QStringLiteral("Arguments manquants : famille et style attendus") },
        { "@RESOLVE_UNREACHABLE",
            QStringLiteral("Impossible de joindre Resolve. Vérifiez Préférences > Système > Général > Scripting "
                           "externe : Local.") },
        { "@RESOLVE_UNKNOWN_FONT:Inter",
            QStringLiteral(
                "Resolve ne connaît pas la police « Inter ». Si elle vient d'être activée, relancez Resolve.") },
        { "@RESOLVE_NO_COMP", QStringLiteral("Aucune composition Fusion ouverte") },
        { "@RESOLVE_NO_TIMELINE", QStringLiteral("Aucune timeline ouverte") },
        { "@RESOLVE_SELECT_TITLE", QStringLiteral("Sélectionnez un titre Text+ dans la timeline") },
        { "@RESOLVE_NO_TEXTPLUS", QStringLiteral("La sélection ne contient aucun titre Text+") },
        { "@RESOLVE_REFUSED", QStringLiteral("Resolve a refusé la modification") },
        { "@NO_DOCUMENT:ignored:too", QStringLiteral("Aucun document ouvert") },
        { "no code", QStringLiteral("no code") },
        { "@", QStringLiteral("@") },
    };
    // Each row is traced under its code's own text, so a mismatch names the code that produced it.
    for (const auto& row : cases) {
        SCOPED_TRACE(row.code);
        EXPECT_EQ(HostBridge::describe(QString::fromUtf8(row.code), HostApp::davinciResolve), row.sentence);
    }
}

// In English a failure read "DaVinci Resolve : Aucune timeline ouverte" translated, with the French space
// before its colon: the joint between the host and the failure is a text of each language.
TEST(HostBridgeReplies, aFailureJoinsItsHostAsEachLanguageWrites)
{
    // A null table means no translator is installed, so the French source strings show; the other
    // row loads the English table from the Qt resource path.
    const struct {
        const char* table;
        const char* shown;
    } cases[] = {
        { nullptr, "DaVinci Resolve : Aucune timeline ouverte" },
        { ":/i18n/glyphora_en.qm", "DaVinci Resolve: No timeline open" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table ? c.table : "French");
        // The translator lives for one iteration only, so it must leave the application's list
        // before it is destroyed at the end of the loop body.
        QTranslator translator;
        if (c.table) {
            // Stops the test if the table cannot be loaded, rather than comparing French text
            // against the English sentence.
            ASSERT_TRUE(translator.load(QString::fromLatin1(c.table)));
            QCoreApplication::installTranslator(&translator);
        }
        // Both describe and message() run while the row's translator is installed, so the failure
        // text and the host-and-colon joint come out in one language: "DaVinci Resolve : …" in
        // French, "DaVinci Resolve: …" in English.
        const Result failed
            = Result::failed(HostBridge::describe(QStringLiteral("@RESOLVE_NO_TIMELINE"), HostApp::davinciResolve),
                HostApp::davinciResolve);
        EXPECT_EQ(failed.message(), QString::fromUtf8(c.shown));
        QCoreApplication::removeTranslator(&translator);
    }
}
