// The main window's menu shortcuts with the focus in one of its text fields, under the key bindings a Linux
// desktop gives a text field: the program's own probe on a display of its own.
#include "Eventually.h"
#include "Sandbox.h"
#include "XvfbServer.h"

#include <gtest/gtest.h>

#include <QHash>
#include <QProcess>

#ifndef GLYPHORA_SHORTCUT_PROBE
#error "GLYPHORA_SHORTCUT_PROBE must name the shortcut probe"
#endif

namespace {

// What each key did, by field and key ("sample Ctrl+E" → "menu").
QHash<QString, QString> pressEachKey(const XvfbServer& server)
{
    QProcess probe;
    probe.setProcessEnvironment(server.programEnvironment());
    probe.start(QStringLiteral(GLYPHORA_SHORTCUT_PROBE), QStringList {});
    QHash<QString, QString> outcomes;
    if (!probe.waitForFinished(kEventuallyMs * 2)) {
        probe.kill();
        probe.waitForFinished(kEventuallyMs);
    }
    EXPECT_EQ(probe.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(probe.exitCode(), 0) << probe.readAllStandardError().toStdString();
    const QStringList lines = QString::fromUtf8(probe.readAllStandardOutput()).split(QLatin1Char('\n'));
    EXPECT_TRUE(lines.contains(QStringLiteral("done")));
    for (const QString& line : lines) {
        const QStringList words = line.split(QLatin1Char(' '));
        if (words.size() == 3)
            outcomes.insert(words[0] + QLatin1Char(' ') + words[1], words[2]);
    }
    return outcomes;
}

} // namespace

// With the focus in the sample text field, Ctrl+E (export a specimen) did nothing: the field took it as "end of
// line", and the file name typed next went into the sample. Every shortcut of the window's menus now acts from
// the toolbar's fields, and the fields keep their own editing keys.
TEST(MenuShortcutsFirst, mendedTheMenusShortcutsActFromTheTextFieldsWhichKeepTheirEditingKeys_ctrlEMovedTheCursor)
{
    if (!XvfbServer::isInstalled())
        GTEST_SKIP() << "Xvfb is not installed";
    Sandbox sandbox { { Sandbox::fixturesFolder() } };
    XvfbServer server;
    ASSERT_FALSE(server.displayName().isEmpty());
    const QHash<QString, QString> outcomes = pressEachKey(server);

    const QStringList editingKeys { QStringLiteral("Ctrl+A"), QStringLiteral("Ctrl+U"), QStringLiteral("Ctrl+K"),
        QStringLiteral("Home"), QStringLiteral("End") };
    for (const QString& field : { QStringLiteral("sample"), QStringLiteral("search") }) {
        SCOPED_TRACE(field.toStdString());
        for (const QString& key : { QStringLiteral("Ctrl+E"), QStringLiteral("Ctrl+Shift+E") })
            EXPECT_TRUE(outcomes.contains(field + QLatin1Char(' ') + key)) << key.toStdString();
        for (const QString& key : editingKeys)
            EXPECT_EQ(outcomes.value(field + QLatin1Char(' ') + key), QStringLiteral("field")) << key.toStdString();
    }
    for (auto outcome = outcomes.cbegin(); outcome != outcomes.cend(); ++outcome) {
        const QString key = outcome.key().section(QLatin1Char(' '), 1);
        if (!editingKeys.contains(key)) {
            EXPECT_EQ(outcome.value(), QStringLiteral("menu")) << outcome.key().toStdString();
        }
    }
}
