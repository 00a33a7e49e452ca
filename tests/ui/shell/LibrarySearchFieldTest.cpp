/*
 * Drives a LibrarySearchField placed beside a plain line edit in a shown window, and checks it
 * against the shared browsing state. Typed keys write the search filter one keystroke at a time,
 * and the clear button empties only the search. The text and the clear button follow filter
 * changes made from outside, and Ctrl+F moves the focus into the field. SetUp builds a fresh
 * window on the fixture's state for each test, and the other line edit gives the focus somewhere
 * else to be.
 */
#include "ui/shell/LibrarySearchField.h"
#include "app/Browsing.h"

#include "ShellFixture.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

class LibrarySearchFieldTest : public ShellFixture {
protected:
    void SetUp() override
    {
        // The window owns the layout, the line edit and the field as Qt children, so resetting
        // this one pointer deletes them all.
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        other = new QLineEdit(window.get());
        // The field is built on the fixture's browsing object, the same one the tests read and set
        // through state.
        field = new LibrarySearchField(state->browsing(), window.get());
        layout->addWidget(other);
        layout->addWidget(field);
        // The window is shown so that the clear button's isVisible checks mean something, since
        // children of a hidden window always report false.
        window->show();
    }

    std::unique_ptr<QWidget> window;
    QLineEdit* other = nullptr;
    LibrarySearchField* field = nullptr;
};

TEST_F(LibrarySearchFieldTest, everyKeystrokeWritesTheSearchText)
{
    QStringList seen;
    // The lambda reads the search at each filtersChanged, so seen holds one entry per emitted
    // change.
    QObject::connect(
        &state->browsing(), &Browsing::filtersChanged, [&] { seen.append(state->browsing().filters().search); });
    QTest::keyClicks(field->lineEdit(), QStringLiteral("Gar"));
    // Three keys give three emissions, each carrying the whole text so far rather than the last
    // character alone.
    EXPECT_EQ(seen, (QStringList { "G", "Ga", "Gar" }));
    QTest::keyClick(field->lineEdit(), Qt::Key_Backspace);
    EXPECT_EQ(state->browsing().filters().search, QStringLiteral("Ga"));
    // Return does nothing more.
    const auto before = seen.size();
    QTest::keyClick(field->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(seen.size(), before);
    EXPECT_EQ(field->lineEdit()->placeholderText(), QStringLiteral("Rechercher une police"));
}

TEST_F(LibrarySearchFieldTest, clearButtonEmptiesTheSearchAndKeepsTheOtherFilters)
{
    Filters filters;
    filters.search = QStringLiteral("Helvetica");
    filters.onlyVariable = true;
    filters.classes = { FontClass::serif };
    filters.tags = { QStringLiteral("titres") };
    filters.weightRange = { 300, 700 };
    // Setting the filters from outside with a non-empty search must fill the field and show the
    // clear button.
    state->browsing().setFilters(filters);
    ASSERT_TRUE(field->clearButton()->isVisible());
    EXPECT_EQ(field->lineEdit()->text(), QStringLiteral("Helvetica"));

    // The focus is moved away first, so the later check shows that clicking the clear button did
    // not pull the focus into the field.
    other->setFocus();
    ASSERT_EQ(window->focusWidget(), other);
    QTest::mouseClick(field->clearButton(), Qt::LeftButton);

    // The whole struct is compared with only the search emptied, so the variable flag, classes,
    // tags and weight range must all survive the click.
    Filters expected = filters;
    expected.search.clear();
    EXPECT_EQ(state->browsing().filters(), expected);
    EXPECT_TRUE(field->lineEdit()->text().isEmpty());
    EXPECT_FALSE(field->clearButton()->isVisible());
    // The focus stays where it was.
    EXPECT_EQ(window->focusWidget(), other);
}

TEST_F(LibrarySearchFieldTest, clearButtonFollowsTheTextWhoeverChangesIt)
{
    struct Case {
        const char* search;
        bool clearShown;
    };
    // Whitespace-only text counts as text: the button shows for " " and "\t", and hides only for
    // the empty string.
    const Case cases[] = { { "Didot", true }, { " ", true }, { "", false }, { "\t", true } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.search);
        // Each case starts from the current filters, so only the search changes between cases.
        Filters filters = state->browsing().filters();
        filters.search = QString::fromUtf8(c.search);
        state->browsing().setFilters(filters);
        EXPECT_EQ(field->lineEdit()->text(), QString::fromUtf8(c.search));
        EXPECT_EQ(field->clearButton()->isVisible(), c.clearShown);
    }
    // A reset of every filter empties the field.
    state->browsing().setFilters(Filters());
    EXPECT_TRUE(field->lineEdit()->text().isEmpty());
    EXPECT_FALSE(field->clearButton()->isVisible());
}

TEST_F(LibrarySearchFieldTest, ctrlFPutsTheFocusInTheField)
{
    // Key shortcuts need an active window; waiting for activation keeps the Ctrl+F press from
    // being lost.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    other->setFocus();
    ASSERT_TRUE(other->hasFocus());
    QTest::keyClick(other, Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(field->lineEdit()->hasFocus());
    // Again, while it already has the focus: nothing changes.
    QTest::keyClicks(field->lineEdit(), QStringLiteral("x"));
    // A second Ctrl+F must leave the text alone, so the search is still exactly "x" afterwards.
    QTest::keyClick(field->lineEdit(), Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(field->lineEdit()->hasFocus());
    EXPECT_EQ(state->browsing().filters().search, QStringLiteral("x"));
}

} // namespace
