#include "ui/shell/ShownTexts.h"

#include "platform/InterfaceFallbacks.h"
#include "platform/Paths.h"
#include "render/FaceRenderer.h"
#include "render/SampleRenderQueue.h"

#include "../../app/LibraryTestSupport.h"
#include "../browser/BoundItems.h"
#include "Eventually.h"
#include "QtFontReset.h"
#include "Sandbox.h"
#include "StateBuilder.h"

#include <gtest/gtest.h>

#include <QCoro/QCoroTask>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGlyphRun>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTextLayout>

namespace {

const char* const kCjkFont = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";
const char* const kSystemFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char* const kThaiFont = "/usr/share/fonts/truetype/noto/NotoSansThai-Regular.ttf";
const char* const kDevanagariFont = "/usr/share/fonts/truetype/noto/NotoSansDevanagari-Regular.ttf";
const char* const kEthiopicFont = "/usr/share/fonts/truetype/noto/NotoSansEthiopic-Regular.ttf";

// Qt keeps the families it read from the configurations of earlier tests until its database changes: a font
// added and removed again makes it read the sandbox's, where only the system folder and the user's are.
void readSandboxFonts(const QString& systemFont)
{
    QFile file(systemFont);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    ASSERT_TRUE(QFontDatabase::removeApplicationFont(QFontDatabase::addApplicationFontFromData(file.readAll())));
}

// The characters of the text that the font lays out as boxes.
int boxesIn(const QString& text, const QFont& font)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    int boxes = 0;
    for (const QGlyphRun& run : layout.glyphRuns()) {
        for (const quint32 glyph : run.glyphIndexes())
            boxes += glyph == 0 ? 1 : 0;
    }
    return boxes;
}

// A field in a window of its own, shown and given the focus as a click would.
struct FocusedField {
    QWidget window;
    QLineEdit* field = new QLineEdit(&window);

    bool show()
    {
        field->setGeometry(0, 0, 200, 40);
        window.resize(200, 40);
        window.show();
        window.activateWindow();
        if (!QTest::qWaitForWindowActive(&window))
            return false;
        field->setFocus();
        return QTest::qWaitFor([&] { return field->hasFocus(); }, kEventuallyMs);
    }

    // As an input method commits what the user typed.
    void type(const QString& text)
    {
        QInputMethodEvent typed;
        typed.setCommitString(text);
        QApplication::sendEvent(field, &typed);
    }
};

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

    FocusedField focused;
    QWidget& window = focused.window;
    QLineEdit* field = focused.field;
    window.setFont(QFont(QStringLiteral("DejaVu Sans"), 14));
    ASSERT_TRUE(focused.show());
    focused.type(QStringLiteral("Ag 体"));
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

// A second start with the sample text in Devanagari and family names in Thai, both scripts covered only by
// fonts of the user's folder: the sample text's pass copies the Devanagari font, the pass of the names the
// stored index brings copies the Thai one. The cards laid out before the first pass kept boxes for the Thai names the
// whole session (Qt lets a font forget what it drew with at the first change of its database only); they
// now draw the letters of both passes.
TEST(ShownTexts, mendedCardNamesDrawTheScriptOfALaterPass_theyKeptItsBoxes)
{
    for (const char* path : { kSystemFont, kThaiFont, kDevanagariFont }) {
        if (!QFile::exists(QString::fromLatin1(path)))
            GTEST_SKIP() << "Debian's DejaVu, Noto Thai or Noto Devanagari fonts are not installed";
    }
    const QtFontReset reset;
    library_test::StateFixture fixture;
    const QString system = fixture.sandbox.path(QStringLiteral("system"));
    ASSERT_TRUE(QDir().mkpath(system) && QDir().mkpath(Paths::userFontsFolder()));
    ASSERT_TRUE(QFile::copy(QString::fromLatin1(kSystemFont), system + QStringLiteral("/DejaVuSans.ttf")));
    for (const char* path : { kThaiFont, kDevanagariFont }) {
        const QString font = QString::fromLatin1(path);
        ASSERT_TRUE(QFile::copy(font, Paths::userFontsFolder() + QLatin1Char('/') + QFileInfo(font).fileName()));
    }
    fixture.sandbox.setFontFolders({ system });
    readSandboxFonts(system + QStringLiteral("/DejaVuSans.ttf"));
    const std::unique_ptr<AppState> state = fixture.make();
    state->browsing().setPreviewText(QStringLiteral("परीक्षण"));

    // The grid shows its cards before the passes end, the names of the stored index in them.
    FaceRenderer renderer;
    SampleRenderQueue queue { renderer };
    BoundItems items(*state);
    const std::unique_ptr<FontCard> card = items.card(queue);
    card->resize(260, FontCard::heightFor(state->browsing().previewSize()));
    card->show();
    const QString thai = QStringLiteral("ฟอนต์ทดสอบ");
    items.bind(*card, FontFamily { thai, library_test::records({ library_test::Face { .family = thai } }) });
    card->grab();

    InterfaceFallbacks fallbacks;
    QSignalSpy copied(&fallbacks, &InterfaceFallbacks::copiesAdded);
    ShownTexts::follow(*state, fallbacks);
    ASSERT_TRUE(QTest::qWaitFor([&] { return fallbacks.isIdle(); }, kEventuallyMs));
    card->grab();
    ASSERT_EQ(copied.count(), 1);
    AppStateLibraryTestAccess::install(*state, library_test::records({ library_test::Face { .family = thai } }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return copied.count() == 2 && fallbacks.isIdle(); }, kEventuallyMs));
    QCoreApplication::processEvents();

    EXPECT_EQ(copied.at(0).at(0).toStringList(), QStringList { QStringLiteral("Noto Sans Devanagari") });
    EXPECT_EQ(copied.at(1).at(0).toStringList(), QStringList { QStringLiteral("Noto Sans Thai") });
    EXPECT_EQ(card->nameLabel()->text(), thai);
    EXPECT_EQ(boxesIn(card->nameLabel()->text(), card->nameLabel()->font()), 0);
}

// Text typed in a script no font covered kept its boxes for the whole session, though a font of that script
// then came into the user's folder, reached the library and drew its samples: a character was looked at once.
// Those no font covered are looked at again once the library has taken the fonts that came.
TEST(ShownTexts, mendedTypedTextDrawsAScriptOnceAFontOfItArrives_itKeptItsBoxes)
{
    for (const char* path : { kSystemFont, kEthiopicFont }) {
        if (!QFile::exists(QString::fromLatin1(path)))
            GTEST_SKIP() << "Debian's DejaVu or Noto Ethiopic fonts are not installed";
    }
    const QtFontReset reset;
    library_test::StateFixture fixture;
    const QString system = fixture.sandbox.path(QStringLiteral("system"));
    ASSERT_TRUE(QDir().mkpath(system) && QDir().mkpath(Paths::userFontsFolder()));
    ASSERT_TRUE(QFile::copy(QString::fromLatin1(kSystemFont), system + QStringLiteral("/DejaVuSans.ttf")));
    fixture.sandbox.setFontFolders({ system });
    readSandboxFonts(system + QStringLiteral("/DejaVuSans.ttf"));
    const std::unique_ptr<AppState> state = fixture.make();
    InterfaceFallbacks fallbacks;
    QSignalSpy copied(&fallbacks, &InterfaceFallbacks::copiesAdded);
    ShownTexts::follow(*state, fallbacks);

    FocusedField focused;
    QLineEdit* field = focused.field;
    ASSERT_TRUE(focused.show());
    focused.type(QStringLiteral("ፊደል"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return fallbacks.isIdle(); }, kEventuallyMs));
    ASSERT_GT(boxesIn(field->text(), field->font()), 0);

    const QString ethiopic = QString::fromLatin1(kEthiopicFont);
    ASSERT_TRUE(QFile::copy(ethiopic, Paths::userFontsFolder() + QLatin1Char('/') + QFileInfo(ethiopic).fileName()));
    QCoro::waitFor(state->library().refreshRegisteredFonts());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !copied.isEmpty() && fallbacks.isIdle(); }, kEventuallyMs));
    QCoreApplication::processEvents();

    EXPECT_EQ(copied.last().at(0).toStringList(), QStringList { QStringLiteral("Noto Sans Ethiopic") });
    EXPECT_EQ(boxesIn(field->text(), field->font()), 0);
}
