/*
 * Tests a preview text field that pairs a line edit with a preset menu and keeps a remembered
 * custom text in Settings. The fixture gives each test a fresh settings file in a temporary folder
 * and a field whose sample is set to "Glyphora" before it is shown. Tests type into lineEdit() one
 * key at a time or trigger menu actions found by their label, then read previewText(),
 * customText(), the custom item and the settings key. The last two tests check the static helpers
 * shortenedForMenu and trimSpacesAndTabs against tables of cases.
 */
#include "ui/shell/PreviewTextField.h"

#include "platform/Settings.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace {

// The text the "Anglais" item writes; the presets test compares against it, and so does the check
// that typing after that preset appends to it.
const QString kEnglish = QStringLiteral("The quick brown fox jumps over the lazy dog");

class PreviewTextFieldTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The file lives in the per-test temporary folder, so no remembered text leaks between
        // tests; rememberedTextSurvivesANewField rereads this same path.
        settings = std::make_unique<Settings>(dir.filePath(QStringLiteral("settings.json")));
        field = std::make_unique<PreviewTextField>(*settings);
        // Set before show(): a value found when the field is first shown is not remembered, so
        // customText() starts empty and the custom item starts disabled.
        field->setPreviewText(QStringLiteral("Glyphora"));
        // Changes made from outside count only while the field is shown;
        // changesFromOutsideCountOnlyOnceShownAndNotTheFirstValue hides it to check that they
        // stop.
        field->show();
    }

    // Linear search by exact label over the preset menu; returns nullptr when no action carries
    // that text.
    QAction* item(const QString& text) const
    {
        for (QAction* action : field->presetMenu()->actions()) {
            if (action->text() == text)
                return action;
        }
        return nullptr;
    }

    // keyClicks sends one key event per character, so each letter is a separate edit with its own
    // previewTextChanged.
    void type(const QString& text) { QTest::keyClicks(field->lineEdit(), text); }
    void clearField()
    {
        // Select-all then Backspace empties the field as a single edit, through the same key path
        // that typing uses, so it emits exactly one change.
        field->lineEdit()->selectAll();
        QTest::keyClick(field->lineEdit(), Qt::Key_Backspace);
    }

    QTemporaryDir dir;
    std::unique_ptr<Settings> settings;
    std::unique_ptr<PreviewTextField> field;
};

TEST_F(PreviewTextFieldTest, menuHoldsThePresetsInOrder)
{
    QStringList labels;
    for (QAction* action : field->presetMenu()->actions())
        labels.append(action->isSeparator() ? QStringLiteral("---") : action->text());
    EXPECT_EQ(labels,
        (QStringList {
            "Glyphora", "Français", "Anglais", "Chiffres", "Accents", "Personnalisé", "---", "Nom de la police" }));
    EXPECT_EQ(item("Nom de la police")->toolTip(),
        QStringLiteral("Affiche le nom de chaque police dans sa propre typographie"));
    EXPECT_EQ(field->presetButton()->property("symbol").toString(), QStringLiteral("text.badge.plus"));
    EXPECT_EQ(field->lineEdit()->placeholderText(), QStringLiteral("Texte d'aperçu"));

    const QStringList texts = {
        "Glyphora",
        "Portez ce vieux whisky au juge blond qui fume",
        kEnglish,
        QString::fromUtf8("0123456789 €$£¥ &@#% ½¼¾"),
        QString::fromUtf8("àâäçéèêëîïôöùûüÿœÆ « » — …"),
    };
    const auto presets = PreviewTextField::presets();
    // presets() holds only the five fixed texts; the menu's custom item, separator and font-name
    // item are not among them.
    ASSERT_EQ(presets.size(), texts.size());
    for (int i = 0; i < texts.size(); ++i)
        EXPECT_EQ(presets[i].text, texts[i]);
    // The accents preset must hold exactly one U+2014 and one U+2026 as single characters.
    EXPECT_EQ(presets[4].text.count(QChar(0x2014)), 1);
    EXPECT_EQ(presets[4].text.count(QChar(0x2026)), 1);
}

TEST_F(PreviewTextFieldTest, typingSetsTheTextAndRemembersEachNonBlankText)
{
    QSignalSpy changes(field.get(), &PreviewTextField::previewTextChanged);
    clearField();
    type(QStringLiteral("Mot"));
    EXPECT_EQ(changes.size(), 4); // cleared, then one per letter
    EXPECT_EQ(field->previewText(), QStringLiteral("Mot"));
    EXPECT_EQ(field->customText(), QStringLiteral("Mot"));
    // The remembered text reaches the settings key as soon as it is typed, with no sync() call in
    // between.
    EXPECT_EQ(settings->string(QStringLiteral("customPreviewText")), QStringLiteral("Mot"));
    QAction* custom = field->customItem();
    EXPECT_TRUE(custom->isEnabled());
    EXPECT_EQ(custom->text(), QStringLiteral("Personnalisé : Mot"));
}

TEST_F(PreviewTextFieldTest, rememberedTextIsTrimmedButTheSampleIsNot)
{
    clearField();
    type(QStringLiteral("  mot  "));
    // The sample keeps its spaces while the remembered text is trimmed; a blank text such as "   "
    // trims to nothing and leaves "mot" remembered.
    EXPECT_EQ(field->previewText(), QStringLiteral("  mot  "));
    EXPECT_EQ(field->customText(), QStringLiteral("mot"));

    clearField();
    type(QStringLiteral("   "));
    EXPECT_EQ(field->previewText(), QStringLiteral("   "));
    EXPECT_EQ(field->customText(), QStringLiteral("mot"));
}

TEST_F(PreviewTextFieldTest, presetsDoNotChangeTheRememberedText)
{
    clearField();
    type(QStringLiteral("Bonjour"));
    // A preset replaces the sample and the line edit but not the remembered text; the next
    // keystroke edits the preset text, so "!" makes kEnglish + "!" the remembered text.
    item(QStringLiteral("Anglais"))->trigger();
    EXPECT_EQ(field->previewText(), kEnglish);
    EXPECT_EQ(field->lineEdit()->text(), kEnglish);
    EXPECT_EQ(field->customText(), QStringLiteral("Bonjour"));

    type(QStringLiteral("!"));
    EXPECT_EQ(field->customText(), kEnglish + QStringLiteral("!"));
}

TEST_F(PreviewTextFieldTest, presetEqualToTheSampleChangesNothingAndTheNextEditIsRemembered)
{
    QSignalSpy changes(field.get(), &PreviewTextField::previewTextChanged);
    // The preset equals the current sample, so no signal fires, and customText() stays empty
    // because the first value was never remembered; typing "x" then remembers "Glyphorax".
    item(QStringLiteral("Glyphora"))->trigger();
    EXPECT_EQ(changes.size(), 0);
    EXPECT_EQ(field->customText(), QString());
    type(QStringLiteral("x"));
    EXPECT_EQ(field->customText(), QStringLiteral("Glyphorax"));
}

TEST_F(PreviewTextFieldTest, fontNameEmptiesTheSampleAndKeepsTheRememberedText)
{
    clearField();
    type(QStringLiteral("Mon texte"));
    // The font-name item leaves the sample and the line edit empty while the remembered "Mon
    // texte" is kept.
    item(QStringLiteral("Nom de la police"))->trigger();
    EXPECT_EQ(field->previewText(), QString());
    EXPECT_EQ(field->lineEdit()->text(), QString());
    EXPECT_EQ(field->customText(), QStringLiteral("Mon texte"));
}

TEST_F(PreviewTextFieldTest, customItemIsDisabledUntilTheFirstTypedText)
{
    QAction* custom = field->customItem();
    EXPECT_FALSE(custom->isEnabled());
    EXPECT_EQ(custom->text(), QStringLiteral("Personnalisé"));
    EXPECT_EQ(custom->toolTip(), QStringLiteral("Tapez votre texte dans le champ : Glyphora le garde ici."));
    // Triggering the custom item before any typed text leaves the sample at "Glyphora".
    custom->trigger();
    EXPECT_EQ(field->previewText(), QStringLiteral("Glyphora"));

    clearField();
    // A single space trims to nothing, so the item stays disabled; "a" gives " a", which trims to
    // "a" and enables it.
    type(QStringLiteral(" "));
    EXPECT_FALSE(custom->isEnabled());
    type(QStringLiteral("a"));
    EXPECT_TRUE(custom->isEnabled());
    EXPECT_EQ(custom->text(), QStringLiteral("Personnalisé : a"));
}

TEST_F(PreviewTextFieldTest, customItemWritesTheWholeRememberedText)
{
    const QString longText = QStringLiteral("abcdefghijklmnopqrstuvwxyz0123");
    clearField();
    type(longText);
    item(QStringLiteral("Chiffres"))->trigger();
    QAction* custom = field->customItem();
    // The 30-character text shows its first 26 characters plus an ellipsis in the label, yet
    // triggering the item writes back all 30.
    EXPECT_EQ(custom->text(), QStringLiteral("Personnalisé : abcdefghijklmnopqrstuvwxyz") + QChar(0x2026));
    custom->trigger();
    EXPECT_EQ(field->previewText(), longText);
    EXPECT_EQ(field->customText(), longText);
}

TEST_F(PreviewTextFieldTest, changesFromOutsideCountOnlyOnceShownAndNotTheFirstValue)
{
    EXPECT_EQ(field->customText(), QString()); // the value found when first shown is not remembered
    field->setPreviewText(QStringLiteral("Depuis l'état"));
    EXPECT_EQ(field->lineEdit()->text(), QStringLiteral("Depuis l'état"));
    EXPECT_EQ(field->customText(), QStringLiteral("Depuis l'état"));

    // Once hidden, outside changes no longer update the remembered text.
    field->hide();
    field->setPreviewText(QStringLiteral("Caché"));
    EXPECT_EQ(field->customText(), QStringLiteral("Depuis l'état"));
}

TEST_F(PreviewTextFieldTest, rememberedTextSurvivesANewField)
{
    clearField();
    type(QStringLiteral("Persistant"));
    // sync() writes the file before a second Settings reads it; the new field, never shown,
    // restores the remembered text and enables its item when it is built.
    settings->sync();
    Settings reread(dir.filePath(QStringLiteral("settings.json")));
    PreviewTextField again(reread);
    EXPECT_EQ(again.customText(), QStringLiteral("Persistant"));
    EXPECT_TRUE(again.customItem()->isEnabled());
}

TEST(PreviewTextFieldRules, shortenedForMenu)
{
    const QString e = QStringLiteral("e\u0301"); // one character, two code units
    const QString flag = QString::fromUtf8("🇫🇷"); // one character, four code units
    const struct {
        QString text;
        QString expected;
    } cases[] = {
        { QString(), QString() },
        { QString(26, u'a'), QString(26, u'a') },
        { QString(27, u'a'), QString(26, u'a') + QChar(0x2026) },
        { QString(40, u'b'), QString(26, u'b') + QChar(0x2026) },
        { e.repeated(26), e.repeated(26) },
        { e.repeated(27), e.repeated(26) + QChar(0x2026) },
        { flag.repeated(26), flag.repeated(26) },
        { flag.repeated(27), flag.repeated(26) + QChar(0x2026) },
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.text.toStdString());
        EXPECT_EQ(PreviewTextField::shortenedForMenu(row.text), row.expected);
    }
}

TEST(PreviewTextFieldRules, trimSpacesAndTabs)
{
    const struct {
        QString text;
        QString expected;
    } cases[] = {
        { QStringLiteral("  mot  "), QStringLiteral("mot") },
        { QStringLiteral("\tmot\t"), QStringLiteral("mot") },
        { QStringLiteral("\u00A0mot\u3000"), QStringLiteral("mot") },
        { QStringLiteral("\nmot\n"), QStringLiteral("\nmot\n") },
        { QStringLiteral(" a b "), QStringLiteral("a b") },
        { QStringLiteral(" \t "), QString() },
    };
    for (const auto& row : cases)
        EXPECT_EQ(PreviewTextField::trimSpacesAndTabs(row.text), row.expected);
}

} // namespace
