#include "ui/shell/ShownTexts.h"

#include "platform/InterfaceFallbacks.h"
#include "platform/Paths.h"

#include "Eventually.h"
#include "QtFontReset.h"
#include "Sandbox.h"
#include "StateBuilder.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QTest>

namespace {

const char* const kCjkFont = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";
const char* const kSystemFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

} // namespace

// Text typed in a field in a script only a font of the user's folder covers showed "Ag □": the field now
// draws the letter, once the copy of that font reached Qt, without a key more.
TEST(ShownTexts, mendedTypedCjkDrawsItsLetterInAField_itShowedABox)
{
    if (!QFile::exists(QString::fromLatin1(kCjkFont)) || !QFile::exists(QString::fromLatin1(kSystemFont)))
        GTEST_SKIP() << "Debian's Noto CJK or DejaVu fonts are not installed";
    const QtFontReset reset;
    Sandbox sandbox;
    const QString system = sandbox.path(QStringLiteral("system"));
    ASSERT_TRUE(QDir().mkpath(system) && QDir().mkpath(Paths::userFontsFolder()));
    ASSERT_TRUE(QFile::copy(QString::fromLatin1(kSystemFont), system + QStringLiteral("/DejaVuSans.ttf")));
    ASSERT_TRUE(QFile::copy(QString::fromLatin1(kCjkFont), Paths::userFontsFolder() + QStringLiteral("/cjk.ttc")));
    sandbox.setFontFolders({ system });

    StateBuilder builder;
    const std::unique_ptr<AppState> state = builder.build();
    InterfaceFallbacks fallbacks;
    ShownTexts::follow(*state, fallbacks);

    QWidget window;
    window.setFont(QFont(QStringLiteral("DejaVu Sans"), 14));
    auto* field = new QLineEdit(&window);
    field->setGeometry(0, 0, 200, 40);
    window.resize(200, 40);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    field->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return field->hasFocus(); }, kEventuallyMs));
    // As an input method commits what the user typed.
    QInputMethodEvent typed;
    typed.setCommitString(QStringLiteral("Ag 体"));
    QApplication::sendEvent(field, &typed);
    ASSERT_EQ(field->text(), QStringLiteral("Ag 体"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return fallbacks.isIdle(); }, kEventuallyMs));
    // Without the cursor, which the field below never shows.
    field->clearFocus();
    QCoreApplication::processEvents();
    const QImage drawn = field->grab().toImage();

    // The same field with a character no font maps: the box.
    auto* boxed = new QLineEdit(&window);
    boxed->setGeometry(field->geometry());
    boxed->setText(QStringLiteral("Ag ") + QChar(0xE000));
    EXPECT_NE(drawn, boxed->grab().toImage());
}
