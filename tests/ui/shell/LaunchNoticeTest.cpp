// The boxes of a launch's claim used to ignore SIGTERM: a launch showing one outlived the logout that
// asked it to end, until a SIGKILL.
#include "ui/shell/LaunchNotice.h"

#include "platform/QuitSignals.h"

#include "Eventually.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <csignal>

namespace {

// Whatever happens, no box outlives the test: one still open after the bound is closed and counted.
struct BoxWatch {
    int leftOpen = 0;
    QTimer timer;

    BoxWatch()
    {
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible()) {
                    ++leftOpen;
                    box->reject();
                }
            }
        });
        timer.start(kEventuallyMs);
    }
};

} // namespace

TEST(LaunchNotice, aQuitSignalClosesTheBoxAndEndsTheLaunch)
{
    QuitSignals quitSignals;
    ASSERT_TRUE(quitSignals.isInstalled());
    const struct {
        const char* when;
        bool beforeTheBox;
    } cases[] = { { "while the box is open", false }, { "while the claim still waited", true } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.when);
        LaunchNotice notice(quitSignals);
        BoxWatch watch;
        if (c.beforeTheBox) {
            ASSERT_EQ(std::raise(SIGTERM), 0);
            ASSERT_TRUE(QTest::qWaitFor([&notice] { return notice.quitRequested(); }, kEventuallyMs));
        } else {
            QTimer::singleShot(0, [] { std::raise(SIGTERM); });
        }
        EXPECT_FALSE(notice.show(QStringLiteral("Glyphora est déjà ouvert sur cette bibliothèque.")));
        EXPECT_EQ(watch.leftOpen, 0);
    }
}

TEST(LaunchNotice, aBoxTheUserClosesLetsTheLaunchGoOn)
{
    QuitSignals quitSignals;
    LaunchNotice notice(quitSignals);
    QTimer::singleShot(0, [] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible())
                box->accept();
        }
    });
    EXPECT_TRUE(notice.show(QStringLiteral("Glyphora ne peut pas prendre son verrou.")));
}
