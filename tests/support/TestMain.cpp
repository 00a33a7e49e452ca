// Test entry: every test process starts inside a sandbox, before Qt reads any environment, so no test
// can reach the real user's files, settings or fonts.
#include "Sandbox.h"

#include "platform/Localization.h"

#include <gtest/gtest.h>

#include <QFile>

#ifdef GLYPHORA_TEST_WIDGETS
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QGuiApplication>
using TestApplication = QGuiApplication;
#endif

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    Sandbox processSandbox;
#ifdef GLYPHORA_TEST_WIDGETS
    // One screen of a desktop's size: the platform's own, 800 × 800, is narrower than the main window at its
    // smallest, and a window the program keeps whole on its screen could never be whole there.
    QFile screens(processSandbox.path(QStringLiteral("offscreen-screens.json")));
    if (screens.open(QIODevice::WriteOnly)
        && screens.write(R"({"screens": [{"name": "desktop", "x": 0, "y": 0, "width": 1920, "height": 1080}]})") > 0) {
        screens.close();
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(screens.fileName()));
    }
#endif
    TestApplication app(argc, argv);
    // As the program in French: the source texts, with the plural forms of their counts.
    Localization::installTranslator(app, Localization::Language::French);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
