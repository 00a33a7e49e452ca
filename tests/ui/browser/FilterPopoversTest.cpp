// The two popovers of the filter bar: the language picker and the advanced filters.
#include "app/Browsing.h"
#include "ui/browser/AdvancedFilters.h"
#include "ui/browser/LanguagePicker.h"

#include "../../app/LibraryTestSupport.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

using library_test::Face;
using Access = AppStateLibraryTestAccess;

namespace {

// Reduces languages to their ids, so section contents compare as plain ordered string lists.
QStringList ids(const QList<ScriptCoverage::Language>& languages)
{
    QStringList result;
    for (const ScriptCoverage::Language& language : languages)
        result.append(language.id);
    return result;
}

class FilterPopoversTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        state = fixture.make();
        // Latin everywhere, Cyrillic in one family, by one face of two.
        const quint64 latin = *ScriptCoverage::bit(QStringLiteral("latin"));
        // Beta's Bold face alone adds Cyrillic. Cyrillic therefore counts one family through one
        // face, while Latin counts both families.
        const quint64 cyrillic = *ScriptCoverage::bit(QStringLiteral("cyrillic"));
        Access::install(*state,
            library_test::records({
                { .family = QStringLiteral("Alpha"), .scriptMask = latin },
                { .family = QStringLiteral("Beta"), .scriptMask = latin },
                { .family = QStringLiteral("Beta"),
                    .style = QStringLiteral("Bold"),
                    .cssWeight = 700,
                    .scriptMask = latin | cyrillic },
            }));
    }

    // Every field the advanced popover has no control for, set.
    static Filters othersSet()
    {
        Filters filters;
        filters.search = QStringLiteral("a");
        filters.onlyVariable = true;
        filters.onlyMonospace = true;
        filters.onlyColor = true;
        // languageBits and weightRange are just non-default values; the tests only check that they
        // survive.
        filters.languageBits = 5;
        filters.weightRange = { 300, 700 };
        filters.tags = { QStringLiteral("titrage") };
        return filters;
    }

    library_test::StateFixture fixture;
    std::unique_ptr<AppState> state;
};

TEST_F(FilterPopoversTest, languageSectionsFollowTheGroupsWithEveryRowOfEachInTableOrder)
{
    // sections() is called without a picker and is built from the ScriptCoverage table alone.
    const QList<LanguagePicker::Section> sections = LanguagePicker::sections();
    ASSERT_EQ(sections.size(), 3);
    QStringList groups;
    QStringList headings;
    for (const LanguagePicker::Section& section : sections) {
        groups.append(section.group);
        headings.append(section.heading);
    }
    EXPECT_EQ(groups, (QStringList { "Latin", "Ecritures", "Typographie" }));
    EXPECT_EQ(headings, (QStringList { "LATIN", "ÉCRITURES", "TYPOGRAPHIE" }));
    // The scripts listed after the typographic sets join their group's one section, in table order.
    QStringList scripts;
    // The expected middle section is rebuilt straight from the table. It must hold every row of
    // the Ecritures group in table order, wherever those rows sit.
    for (const ScriptCoverage::Language& language : ScriptCoverage::all()) {
        if (language.group == QLatin1String("Ecritures"))
            scripts.append(language.id);
    }
    EXPECT_EQ(ids(sections.at(1).entries), scripts);
    EXPECT_TRUE(scripts.contains(QStringLiteral("cyrillic")));
    EXPECT_TRUE(scripts.contains(QStringLiteral("khmer")));
    EXPECT_EQ(ids(sections.at(2).entries).first(), QStringLiteral("punctuation"));

    LanguagePicker picker(state->browsing(), state->library());
    EXPECT_EQ(picker.size(), QSize(250, 380));
    EXPECT_EQ(picker.headings(), headings);
    QStringList lines;
    for (const LanguagePicker::Line* line : picker.lines())
        lines.append(line->id());
    // The picker lays out its lines section by section, so its ids are the three sections' entries
    // joined in order.
    EXPECT_EQ(lines, ids(sections.at(0).entries) + ids(sections.at(1).entries) + ids(sections.at(2).entries));
    // An unknown id maps to bit 0 rather than failing.
    EXPECT_EQ(LanguagePicker::bitOf(QStringLiteral("no-such-row")), 0u);
}

TEST_F(FilterPopoversTest, languageLinesToggleTheirBitAndShowLibraryCounts)
{
    LanguagePicker picker(state->browsing(), state->library());
    picker.show();
    LanguagePicker::Line* latin = picker.line(QStringLiteral("latin"));
    LanguagePicker::Line* cyrillic = picker.line(QStringLiteral("cyrillic"));
    LanguagePicker::Line* thai = picker.line(QStringLiteral("thai"));
    // Counts are families, not faces: Latin covers Alpha and Beta, Cyrillic only Beta, and Thai
    // none.
    EXPECT_EQ(latin->count(), 2);
    EXPECT_EQ(cyrillic->count(), 1);
    EXPECT_EQ(thai->count(), 0);
    EXPECT_EQ(latin->label(), ScriptCoverage::all().at(0).label);
    // The clear button is hidden while no language bit is set.
    EXPECT_FALSE(picker.clearButton()->isVisible());

    const quint64 cyrillicBit = *ScriptCoverage::bit(QStringLiteral("cyrillic"));
    QTest::mouseClick(cyrillic, Qt::LeftButton);
    // Starting from an empty mask, a click sets just that line's bit.
    EXPECT_EQ(state->browsing().filters().languageBits, cyrillicBit);
    EXPECT_TRUE(cyrillic->isOn());
    EXPECT_TRUE(picker.clearButton()->isVisible());
    // An entry no family covers can be checked too; the counts stay those of the whole library.
    QTest::mouseClick(thai, Qt::LeftButton);
    // Thai's bit is added with an OR, even though no family covers Thai, and the counts stay those
    // of the whole library.
    EXPECT_EQ(state->browsing().filters().languageBits, cyrillicBit | *ScriptCoverage::bit(QStringLiteral("thai")));
    EXPECT_EQ(cyrillic->count(), 1);
    EXPECT_EQ(thai->count(), 0);
    QTest::mouseClick(thai, Qt::LeftButton);
    // A second click removes only Thai's bit and leaves Cyrillic set.
    EXPECT_EQ(state->browsing().filters().languageBits, cyrillicBit);
    EXPECT_FALSE(thai->isOn());

    // Any mask shows the button, even bits of no row, and the button clears all 64 bits and nothing else.
    Filters filters;
    filters.search = QStringLiteral("b");
    filters.languageBits = ~quint64(0);
    state->browsing().setFilters(filters);
    // An all-ones mask lights every row, including Latin.
    EXPECT_TRUE(latin->isOn());
    EXPECT_TRUE(picker.clearButton()->isVisible());
    filters.languageBits = quint64(1) << 50;
    state->browsing().setFilters(filters);
    EXPECT_FALSE(latin->isOn());
    // A mask holding only bit 50 lights no row, yet the clear button still shows.
    EXPECT_TRUE(picker.clearButton()->isVisible());
    filters.languageBits = ~quint64(0);
    state->browsing().setFilters(filters);
    QTest::mouseClick(picker.clearButton(), Qt::LeftButton);
    EXPECT_EQ(state->browsing().filters().languageBits, 0u);
    // Clear zeroes languageBits and nothing else, so the search "b" set alongside it survives.
    EXPECT_EQ(state->browsing().filters().search, QStringLiteral("b"));
    EXPECT_FALSE(picker.clearButton()->isVisible());
}

TEST_F(FilterPopoversTest, advancedChipsAreTheSevenClassesAndToggleTheirOwn)
{
    AdvancedFilters popover(state->browsing());
    popover.show();
    EXPECT_EQ(popover.width(), 290);
    QList<FontClass> shown;
    QStringList labels;
    // chips() returns the chips in display order, and none is selected on fresh filters.
    for (const AdvancedFilters::Chip* chip : popover.chips()) {
        shown.append(chip->fontClass());
        labels.append(chip->text());
        EXPECT_FALSE(chip->isSelected());
    }
    EXPECT_EQ(shown,
        (QList<FontClass> { FontClass::sans, FontClass::serif, FontClass::slab, FontClass::mono, FontClass::script,
            FontClass::display, FontClass::decorative }));
    EXPECT_EQ(labels.first(), FontClasses::label(FontClass::sans));
    // chipColumns maps an inner width to a column count: 258 gives 2, 286 gives 3, and a width of
    // 10 still gives 1, never zero.
    EXPECT_EQ(AdvancedFilters::chipColumns(290 - 32), 2);
    EXPECT_EQ(AdvancedFilters::chipColumns(10), 1);
    EXPECT_EQ(AdvancedFilters::chipColumns(92 * 3 + 10), 3);

    state->browsing().setFilters(othersSet());
    QTest::mouseClick(popover.chip(FontClass::serif), Qt::LeftButton);
    QTest::mouseClick(popover.chip(FontClass::mono), Qt::LeftButton);
    // Each chip toggles its own class in the set, so two clicks give both serif and mono.
    EXPECT_EQ(state->browsing().filters().classes, (std::set<FontClass> { FontClass::serif, FontClass::mono }));
    EXPECT_TRUE(popover.chip(FontClass::serif)->isSelected());
    QTest::mouseClick(popover.chip(FontClass::serif), Qt::LeftButton);
    EXPECT_EQ(state->browsing().filters().classes, std::set<FontClass> { FontClass::mono });
    Filters expected = othersSet();
    expected.classes = { FontClass::mono };
    // The final comparison with othersSet plus mono shows that the chips change no other field.
    EXPECT_EQ(state->browsing().filters(), expected);
}

TEST_F(FilterPopoversTest, italicChoiceWritesBothFlagsInTwoChangesAndShowsBothSetAsItalicsOnly)
{
    AdvancedFilters popover(state->browsing());
    popover.show();
    struct Case {
        bool onlyItalic;
        bool hideItalic;
        int choice;
    };
    // Reading maps the flag pair to a segment: neither flag gives 0, only italic gives 1, only
    // hide gives 2, and both set reads as italics only, 1.
    const Case reading[] = { { false, false, 0 }, { true, false, 1 }, { false, true, 2 }, { true, true, 1 } };
    for (const Case& c : reading) {
        Filters filters;
        filters.onlyItalic = c.onlyItalic;
        filters.hideItalic = c.hideItalic;
        EXPECT_EQ(AdvancedFilters::italicChoice(filters), c.choice);
        state->browsing().setFilters(filters);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(popover.italicSegments().at(i)->isChecked(), i == c.choice);
    }

    const QList<QToolButton*> segments = popover.italicSegments();
    EXPECT_EQ(segments.at(0)->text(), QStringLiteral("Toutes"));
    EXPECT_EQ(segments.at(1)->text(), QStringLiteral("Italiques seules"));
    EXPECT_EQ(segments.at(2)->text(), QStringLiteral("Sans italiques"));
    state->browsing().setFilters(othersSet());
    QSignalSpy changes(&state->browsing(), &Browsing::filtersChanged);
    QTest::mouseClick(segments.at(1), Qt::LeftButton);
    EXPECT_TRUE(state->browsing().filters().onlyItalic);
    EXPECT_FALSE(state->browsing().filters().hideItalic);
    changes.clear();
    QTest::mouseClick(segments.at(2), Qt::LeftButton);
    // Going from italics only to no italics flips both flags, and each flip is its own
    // filtersChanged, so two are seen.
    EXPECT_EQ(changes.count(), 2);
    EXPECT_FALSE(state->browsing().filters().onlyItalic);
    EXPECT_TRUE(state->browsing().filters().hideItalic);
    QTest::mouseClick(segments.at(0), Qt::LeftButton);
    // "Toutes" clears both flags, so the filters match othersSet exactly again.
    EXPECT_EQ(state->browsing().filters(), othersSet());
}

TEST_F(FilterPopoversTest, requiredCharactersAreStoredAsTypedAndTheLicenceBoxWritesItsFlag)
{
    AdvancedFilters popover(state->browsing());
    popover.show();
    state->browsing().setFilters(othersSet());
    QLineEdit* field = popover.requiredField();
    EXPECT_EQ(field->placeholderText(), QStringLiteral("ex. : ∂ ß æ ①"));
    QTest::keyClicks(field, QStringLiteral(" ß  æ "));
    // The field's text is stored as typed, leading, doubled and trailing spaces included.
    EXPECT_EQ(state->browsing().filters().requiredGlyphs, QStringLiteral(" ß  æ "));
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    // Selecting all and deleting leaves an empty string in the filters.
    EXPECT_TRUE(state->browsing().filters().requiredGlyphs.isEmpty());

    // A text set elsewhere is shown, not written back.
    Filters filters = othersSet();
    filters.requiredGlyphs = QStringLiteral("∂");
    QSignalSpy changes(&state->browsing(), &Browsing::filtersChanged);
    state->browsing().setFilters(filters);
    EXPECT_EQ(field->text(), QStringLiteral("∂"));
    // A text set from outside appears in the field, and only one filtersChanged is seen, so the
    // field's update is not written back as a second change.
    EXPECT_EQ(changes.count(), 1);

    QTest::mouseClick(popover.riskyBox(), Qt::LeftButton);
    EXPECT_TRUE(state->browsing().filters().riskyLicenseOnly);
    QTest::mouseClick(popover.riskyBox(), Qt::LeftButton);
    EXPECT_FALSE(state->browsing().filters().riskyLicenseOnly);
    // Two clicks on the licence box set and then clear its flag, leaving the filters equal to what
    // was set before.
    EXPECT_EQ(state->browsing().filters(), filters);
    state->browsing().setFilters(Filters());
    EXPECT_TRUE(field->text().isEmpty());
    // Empty Filters empty the field and uncheck the box.
    EXPECT_FALSE(popover.riskyBox()->isChecked());
}

} // namespace
