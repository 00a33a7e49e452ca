// Test entry: every test process starts inside a sandbox, before Qt reads any environment, so no test
// can reach the real user's files, settings or fonts.
#include "Sandbox.h"

#include "platform/Localization.h"

#include <gtest/gtest.h>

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
    TestApplication app(argc, argv);
    // As the program in French: the source texts, with the plural forms of their counts.
    Localization::installTranslator(app, Localization::Language::French);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
