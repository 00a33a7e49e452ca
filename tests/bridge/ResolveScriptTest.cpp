// DaVinci Resolve's script, run by python3 against a stand-in scripting module (tests/fixtures/resolve),
// and the Resolve apply of the bridge end to end: arguments, environment, reply.
#include "bridge/HostApps.h"
#include "bridge/HostBridge.h"
#include "bridge/ProcessRunner.h"

#include "FakeHostScriptRunner.h"
#include "FakeScheduler.h"
#include "FakeWorkspace.h"
#include "Sandbox.h"
#include "ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <QCoro/QCoroTask>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

namespace {

using RunOutcome = ProcessRunner::Outcome;

// The script under test, the folder standing in for the scripting API that the script imports its
// module from, and the undo name passed to the child and expected back in its logged calls.
const QString kScript = QStringLiteral(GLYPHORA_RESOURCES_DIR "/bridge/resolve.py");
const QString kFakeApi = QStringLiteral(GLYPHORA_FIXTURES_DIR "/resolve");
const QString kResolveUndoName = QStringLiteral("Glyphora : changer la police");

// Empty when python3 is not on the search path.
QString pythonProgram()
{
    return QStandardPaths::findExecutable(QStringLiteral("python3"));
}

QJsonObject tool(const char* id, const char* name, bool selected)
{
    return QJsonObject { { QStringLiteral("id"), QString::fromUtf8(id) },
        { QStringLiteral("name"), QString::fromUtf8(name) }, { QStringLiteral("selected"), selected } };
}

// A composition is just its list of tools.
QJsonObject comp(const QJsonArray& tools)
{
    return QJsonObject { { QStringLiteral("tools"), tools } };
}

QJsonObject fonts()
{
    const QJsonObject styles { { QStringLiteral("Regular"), QStringLiteral("/fonts/plain-regular.ttf") },
        { QStringLiteral("Bold"), QStringLiteral("/fonts/plain-bold.ttf") } };
    return QJsonObject { { QStringLiteral("Glyphora Plain"), styles } };
}

// A scene with a selected Text+ beside a selected clip, one unselected Text+, and a known font list.
QJsonObject editingScene()
{
    return QJsonObject {
        { QStringLiteral("fonts"), fonts() },
        { QStringLiteral("currentComp"),
            comp({ tool("TextPlus", "Title", true), tool("MediaIn", "Clip", true), tool("TextPlus", "Other", false) }) }
    };
}

struct ResolveRun {
    Sandbox sandbox;
    QString scene = sandbox.path(QStringLiteral("scene.json"));
    QString log = sandbox.path(QStringLiteral("calls.jsonl"));

    RunOutcome run(const QJsonObject& sceneObject, const QStringList& arguments, const QString& api = kFakeApi)
    {
        QFile file(scene);
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(QJsonDocument(sceneObject).toJson());
        file.close();
        // The old log is removed so calls() sees only this run.
        QFile::remove(log);
        FakeScheduler scheduler;
        ProcessRunner runner(scheduler);
        // The script path is the interpreter's first argument, so the script sees the face as its
        // own arguments.
        auto task = runner.run(pythonProgram(), QStringList { kScript } + arguments,
            { { QStringLiteral("RESOLVE_SCRIPT_API"), api }, { QStringLiteral("GLYPHORA_FAKE_RESOLVE"), scene },
                { QStringLiteral("GLYPHORA_FAKE_RESOLVE_LOG"), log },
                { QStringLiteral("GLYPHORA_UNDO_NAME"), kResolveUndoName },
                // Nothing is written beside the stand-in module in the source tree.
                { QStringLiteral("PYTHONDONTWRITEBYTECODE"), QStringLiteral("1") } },
            20);
        return QCoro::waitFor(task);
    }

    // A missing log gives an empty list. Blank lines, such as the one after the final newline, are
    // skipped.
    QList<QJsonObject> calls() const
    {
        QList<QJsonObject> events;
        QFile file(log);
        if (!file.open(QIODevice::ReadOnly))
            return events;
        for (const QByteArray& line : file.readAll().split('\n')) {
            if (!line.isEmpty())
                events.append(QJsonDocument::fromJson(line).object());
        }
        return events;
    }

    // The calls that change the scene, each as "event tool input=value [undo]".
    QStringList changes() const
    {
        QStringList lines;
        // Only the three change events are kept; any other logged call is dropped.
        for (const QJsonObject& call : calls()) {
            const QString event = call.value(QStringLiteral("event")).toString();
            if (event == QLatin1String("SetInput"))
                lines.append(QStringLiteral("SetInput %1 %2=%3 [%4]")
                                 .arg(call.value(QStringLiteral("tool")).toString(),
                                     call.value(QStringLiteral("input")).toString(),
                                     call.value(QStringLiteral("value")).toString(),
                                     call.value(QStringLiteral("undo")).toString()));
            else if (event == QLatin1String("StartUndo"))
                lines.append(QStringLiteral("StartUndo ") + call.value(QStringLiteral("name")).toString());
            else if (event == QLatin1String("EndUndo"))
                lines.append(QStringLiteral("EndUndo"));
        }
        return lines;
    }
};

} // namespace

TEST(ResolveScript, repliesOneLineForEachSituation)
{
    ASSERT_FALSE(pythonProgram().isEmpty());
    // Family, style and file path, in the order the script takes them.
    const QStringList face { QStringLiteral("Glyphora Plain"), QStringLiteral("Bold"),
        QStringLiteral("/fonts/plain-bold.ttf") };
    // Each variant changes one thing about the base scene: Resolve unreachable, no timeline,
    // nothing selected, a playhead over no comps or over a comp with a Text+, a refusal to change,
    // or no font list.
    QJsonObject unreachable = editingScene();
    unreachable.insert(QStringLiteral("reachable"), false);
    QJsonObject noTimeline = editingScene();
    noTimeline.insert(QStringLiteral("timeline"), false);
    const QJsonObject nothingSelected { { QStringLiteral("fonts"), fonts() },
        { QStringLiteral("currentComp"), comp({ tool("TextPlus", "Title", false) }) } };
    QJsonObject plainClip = nothingSelected;
    plainClip.insert(QStringLiteral("playhead"), QJsonObject { { QStringLiteral("comps"), QJsonArray() } });
    QJsonObject titleUnderPlayhead = nothingSelected;
    titleUnderPlayhead.insert(QStringLiteral("playhead"),
        QJsonObject { { QStringLiteral("comps"), QJsonArray { comp({ tool("TextPlus", "Playhead", false) }) } } });
    QJsonObject refusing = editingScene();
    refusing.insert(QStringLiteral("refuse"), true);
    QJsonObject noFontList = editingScene();
    noFontList.remove(QStringLiteral("fonts"));

    // Every reply, error or not, is expected as a success outcome whose text is the single line
    // the script printed, so errors travel as ERR lines with codes rather than as exit codes. A
    // newline inside the family comes back as a space, keeping the reply to one line. An unset API
    // folder is named by its variable, and a style the family lacks falls back to Regular, which
    // the reply reports.
    const struct {
        const char* name;
        QJsonObject scene;
        QStringList arguments;
        QString api;
        QString reply;
    } cases[] = {
        { "no arguments", editingScene(), {}, kFakeApi, QStringLiteral("ERR|@RESOLVE_ARGS") },
        { "empty style", editingScene(), { QStringLiteral("Glyphora Plain"), QString() }, kFakeApi,
            QStringLiteral("ERR|@RESOLVE_ARGS") },
        { "scripting folder unset", editingScene(), face, QString(),
            QStringLiteral("ERR|@RESOLVE_NO_MODULE:$RESOLVE_SCRIPT_API") },
        { "scripting folder without the module", editingScene(), face, QStringLiteral("/nonexistent/Scripting"),
            QStringLiteral("ERR|@RESOLVE_NO_MODULE:/nonexistent/Scripting/Modules") },
        { "external scripting off", unreachable, face, kFakeApi, QStringLiteral("ERR|@RESOLVE_UNREACHABLE") },
        { "no timeline", noTimeline, face, kFakeApi, QStringLiteral("ERR|@RESOLVE_NO_TIMELINE") },
        { "selected Text+ beside a clip", editingScene(), face, kFakeApi, QStringLiteral("OK|1") },
        { "title under the playhead", titleUnderPlayhead, face, kFakeApi, QStringLiteral("OK|1") },
        { "nothing selected, nothing under the playhead", nothingSelected, face, kFakeApi,
            QStringLiteral("ERR|@RESOLVE_SELECT_TITLE") },
        { "a plain clip under the playhead", plainClip, face, kFakeApi, QStringLiteral("ERR|@RESOLVE_NO_TEXTPLUS") },
        { "unknown family", editingScene(), { QStringLiteral("Missing Sans"), QStringLiteral("Bold") }, kFakeApi,
            QStringLiteral("ERR|@RESOLVE_UNKNOWN_FONT:Missing Sans") },
        { "a family cannot forge a second reply line", editingScene(),
            { QStringLiteral("Evil\nOK|99"), QStringLiteral("Bold") }, kFakeApi,
            QStringLiteral("ERR|@RESOLVE_UNKNOWN_FONT:Evil OK|99") },
        { "missing style", editingScene(), { QStringLiteral("Glyphora Plain"), QStringLiteral("Black") }, kFakeApi,
            QStringLiteral("OK|1|@RESOLVE_STYLE_SUBSTITUTED:Black:Regular") },
        { "font list unreadable: applied as asked", noFontList, face, kFakeApi, QStringLiteral("OK|1") },
        { "Resolve refuses", refusing, face, kFakeApi, QStringLiteral("ERR|@RESOLVE_REFUSED") },
    };
    // A fresh sandbox for each row, so no scene or log carries over.
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        ResolveRun run;
        EXPECT_EQ(run.run(row.scene, row.arguments, row.api), RunOutcome::success(row.reply));
    }
}

// Only the selected title is expected to change, not the selected clip beside it nor the
// unselected title. Both inputs carry the undo name inside one start and end pair.
TEST(ResolveScript, setsFontAndStyleOfTheSelectedTitleInOneNamedUndo)
{
    ResolveRun run;
    const RunOutcome outcome = run.run(editingScene(),
        { QStringLiteral("Glyphora Plain"), QStringLiteral("Bold"), QStringLiteral("/fonts/plain-bold.ttf") });
    EXPECT_EQ(outcome, RunOutcome::success(QStringLiteral("OK|1")));
    EXPECT_EQ(run.changes(),
        (QStringList { QStringLiteral("StartUndo ") + kResolveUndoName,
            QStringLiteral("SetInput Title Font=Glyphora Plain [%1]").arg(kResolveUndoName),
            QStringLiteral("SetInput Title Style=Bold [%1]").arg(kResolveUndoName), QStringLiteral("EndUndo") }));
}

namespace {

// The bridge over a running Resolve installed with this executable, the stand-in module and a scene with
// a selected Text+ title; imported() is what the module saw of the process that loaded it.
struct ResolveBridge {
    // Declared before the bridge so the files and environment exist before it is built. The
    // environment entries are what a child started by the bridge sees, as the checks on imported()
    // show.
    Sandbox sandbox;
    QString scene = sandbox.path(QStringLiteral("scene.json"));
    QString log = sandbox.path(QStringLiteral("calls.jsonl"));
    ScopedEnvironment api { "RESOLVE_SCRIPT_API", kFakeApi.toUtf8() };
    ScopedEnvironment sceneFile { "GLYPHORA_FAKE_RESOLVE", scene.toUtf8() };
    ScopedEnvironment logFile { "GLYPHORA_FAKE_RESOLVE_LOG", log.toUtf8() };
    ScopedEnvironment noBytecode { "PYTHONDONTWRITEBYTECODE", "1" };
    FakeScheduler scheduler;
    FakeWorkspace workspace;
    FakeHostScriptRunner scripts;
    HostApps hosts { workspace };
    // The bridge is built from the host list, the AppleEvent runner over the fake script runner,
    // the scheduler, and the resources folder holding the script.
    AppleEventRunner events { scripts };
    HostBridge bridge { hosts, events, scheduler, QStringLiteral(GLYPHORA_RESOURCES_DIR) };

    ResolveBridge(const QString& bundleID, const QString& executable)
    {
        // The library falls back to the install's.
        qunsetenv("RESOLVE_SCRIPT_LIB");
        // The base editing scene, with its selected Text+, is what every bridge test applies to.
        QFile file(scene);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(editingScene()).toJson());
        // The executable is registered as installed and the app is listed as running under the
        // bundle ID. The tests below expect the script library and interpreter to be looked for
        // relative to this executable's path.
        workspace.installed.insert(bundleID, executable);
        workspace.running = { FakeWorkspace::app(77, bundleID) };
    }

    // Reads only the first log line, the record the module wrote when it was imported; gives an
    // empty object if the log was never written.
    QJsonObject imported() const
    {
        QFile calls(log);
        return calls.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(calls.readLine()).object() : QJsonObject();
    }
};

} // namespace

TEST(ResolveScript, theBridgeHandsTheFaceToResolvesScript)
{
    ASSERT_FALSE(pythonProgram().isEmpty());
    ResolveBridge resolve(
        QStringLiteral("com.blackmagic-design.DaVinciResolve"), QStringLiteral("/opt/resolve/bin/resolve"));
    // The user's own module path is kept.
    const ScopedEnvironment pythonPath("PYTHONPATH", "/somewhere/else");
    // Counts the preflight calls and answers activated at once.
    int hookCalls = 0;
    resolve.bridge.setPreflight([&hookCalls](FontRecord, HostApp) -> QCoro::Task<HostBridge::Preflight> {
        ++hookCalls;
        co_return HostBridge::Preflight::activated();
    });

    // No style is set, so the script receives Regular. The file path holds quotes and a $( ) form
    // that a shell would change.
    FontRecord record;
    record.postScriptName = QStringLiteral("GlyphoraPlain");
    record.family = QStringLiteral("Glyphora Plain");
    record.filePath = QStringLiteral("/fonts/it's \"plain\" $(x).ttf");
    auto task = resolve.bridge.apply(record, HostApp::davinciResolve);
    // No wait after an activation for Resolve: the answer comes without advancing virtual time.
    EXPECT_EQ(QCoro::waitFor(task), HostBridge::ApplyResult::applied(1, HostApp::davinciResolve));
    EXPECT_EQ(hookCalls, 1);
    // The host script runner is never started for Resolve.
    EXPECT_EQ(resolve.scripts.started(), 0);

    const QJsonObject imported = resolve.imported();
    // The argument list arrives as built, the file path included character for character.
    EXPECT_EQ(imported.value(QStringLiteral("argv")).toArray(),
        (QJsonArray { kScript, QStringLiteral("Glyphora Plain"), QStringLiteral("Regular"), record.filePath }));
    EXPECT_EQ(imported.value(QStringLiteral("undo")).toString(), kResolveUndoName);
    EXPECT_EQ(imported.value(QStringLiteral("api")).toString(), kFakeApi);
    // Derived from the executable: /opt/resolve/bin/resolve gives /opt/resolve followed by
    // libs/Fusion/fusionscript.so.
    EXPECT_EQ(
        imported.value(QStringLiteral("lib")).toString(), QStringLiteral("/opt/resolve/libs/Fusion/fusionscript.so"));
    // The module folder is appended after the user's own path, joined by a colon.
    EXPECT_EQ(imported.value(QStringLiteral("pythonpath")).toString(),
        QStringLiteral("/somewhere/else:") + kFakeApi + QStringLiteral("/Modules"));
    // No ResolvePython in /opt/resolve here: the system's python3 ran the script.
    EXPECT_TRUE(imported.value(QStringLiteral("interpreter")).isNull());
}

TEST(ResolveScript, resolvesOwnInterpreterRunsTheScriptWhenTheInstallShipsOne)
{
    ASSERT_FALSE(pythonProgram().isEmpty());
    Sandbox sandbox;
    // Resolve 21.1 and later: <install>/ResolvePython, here a stand-in that names itself to the module.
    const QString install = sandbox.path(QStringLiteral("resolve"));
    // The install holds a bin folder for the executable; the interpreter file sits at its top
    // level.
    ASSERT_TRUE(QDir().mkpath(install + QStringLiteral("/bin")));
    QFile interpreter(install + QStringLiteral("/ResolvePython"));
    ASSERT_TRUE(interpreter.open(QIODevice::WriteOnly));
    // A shell script that marks itself in the environment and hands every argument to the real
    // python3, so the module can report which interpreter ran it.
    interpreter.write(QStringLiteral("#!/bin/sh\nGLYPHORA_FAKE_INTERPRETER=ResolvePython exec %1 \"$@\"\n")
                          .arg(pythonProgram())
                          .toUtf8());
    interpreter.close();
    // Owner execute permission lets it be started directly as a program.
    ASSERT_TRUE(interpreter.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    ResolveBridge resolve(
        QStringLiteral("com.blackmagic-design.DaVinciResolveStudio"), install + QStringLiteral("/bin/resolve"));

    FontRecord record;
    record.postScriptName = QStringLiteral("GlyphoraPlain-Bold");
    record.family = QStringLiteral("Glyphora Plain");
    record.style = QStringLiteral("Bold");
    auto task = resolve.bridge.apply(record, HostApp::davinciResolve);
    EXPECT_EQ(QCoro::waitFor(task), HostBridge::ApplyResult::applied(1, HostApp::davinciResolve));
    const QJsonObject imported = resolve.imported();
    EXPECT_EQ(imported.value(QStringLiteral("interpreter")).toString(), QStringLiteral("ResolvePython"));
    // Its scripting library is looked for in that install.
    EXPECT_EQ(
        imported.value(QStringLiteral("lib")).toString(), install + QStringLiteral("/libs/Fusion/fusionscript.so"));
}
