/*
 * Binds a search line edit to the search text in Browsing's filters. The user's edits and the
 * clear button write through writeSearch into Browsing. Every change to the filters, and every
 * write, comes back through followFilters, which copies the text into the field and shows the
 * clear button only while the text is not empty. Ctrl+F focuses the field while its window is
 * active. Both symbols are set again with the tertiary colour whenever the palette changes.
 */
#include "ui/shell/LibrarySearchField.h"

#include "app/Browsing.h"
#include "ui/widgets/HoverHelp.h"
#include "ui/widgets/Styles.h"
#include "ui/widgets/Symbols.h"

#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace {

// The magnifier and the clear mark are drawn at this size.
constexpr int kFieldSymbolSize = 12;

} // namespace

LibrarySearchField::LibrarySearchField(Browsing& browsing, QWidget* parent)
    : QWidget(parent)
    , m_browsing(browsing)
    , m_magnifier(new QLabel(this))
    , m_lineEdit(new QLineEdit(this))
    , m_clearButton(new QToolButton(this))
    , m_focusAction(new QAction(this))
{
    setObjectName(QStringLiteral("LibrarySearchField"));
    setMinimumWidth(kMinimumWidth);
    setMaximumWidth(kMaximumWidth);
    // The height is fixed, and the width varies only between kMinimumWidth and kMaximumWidth.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    m_lineEdit->setObjectName(QStringLiteral("LibrarySearchText"));
    m_lineEdit->setPlaceholderText(tr("Rechercher une police"));
    m_lineEdit->setFrame(false);
    m_lineEdit->setText(m_browsing.filters().search);
    // textEdited fires only for the user's typing, not for setText. Text written back by
    // followFilters therefore never loops into writeSearch.
    connect(m_lineEdit, &QLineEdit::textEdited, this, &LibrarySearchField::writeSearch);

    m_clearButton->setObjectName(QStringLiteral("LibrarySearchClear"));
    m_clearButton->setAutoRaise(true);
    // Clicking the clear button leaves the keyboard focus where it was.
    m_clearButton->setFocusPolicy(Qt::NoFocus);
    m_clearButton->setCursor(Qt::ArrowCursor);
    drawSymbols();
    // Shown as written: the design keeps this title out of the translation table.
    HoverHelp::attachVerbatim(m_clearButton, QStringLiteral("Effacer la recherche"));
    // Writes an empty search. followFilters then empties the field and hides this button.
    connect(m_clearButton, &QToolButton::clicked, this, [this] { writeSearch(QString()); });

    HoverHelp::attach(this, { "LibrarySearchField", QT_TRANSLATE_NOOP("LibrarySearchField", "Rechercher une police") },
        { "LibrarySearchField",
            QT_TRANSLATE_NOOP("LibrarySearchField", "Filtre la bibliothèque pendant la frappe (Ctrl+F).") });

    m_focusAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    // The shortcut works only while the window holding this field is active. It must be added to
    // the widget to be live.
    m_focusAction->setShortcutContext(Qt::WindowShortcut);
    connect(m_focusAction, &QAction::triggered, this, [this] { m_lineEdit->setFocus(Qt::ShortcutFocusReason); });
    addAction(m_focusAction);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(kPadding, 0, kPadding, 0);
    layout->setSpacing(kSpacing);
    layout->addWidget(m_magnifier, 0, Qt::AlignVCenter);
    layout->addWidget(m_lineEdit, 1, Qt::AlignVCenter);
    layout->addWidget(m_clearButton, 0, Qt::AlignVCenter);

    connect(&m_browsing, &Browsing::filtersChanged, this, &LibrarySearchField::followFilters);
    followFilters();
}

QSize LibrarySearchField::sizeHint() const
{
    // Asks for kIdealWidth and takes its height from the layout. The size policy still keeps the
    // width within the minimum and maximum.
    return { kIdealWidth, QWidget::sizeHint().height() };
}

void LibrarySearchField::writeSearch(const QString& text)
{
    // The filters are copied and only the search is replaced, so the other filters stay as they
    // were.
    Filters filters = m_browsing.filters();
    filters.search = text;
    m_browsing.setFilters(filters);
    // An equal text (by canonical equivalence) notifies nobody, yet the field must still show it.
    followFilters();
}

void LibrarySearchField::followFilters()
{
    const QString& search = m_browsing.filters().search;
    // Rewriting the same text would move the cursor to the end while the user types in the middle.
    if (m_lineEdit->text() != search)
        m_lineEdit->setText(search);
    // With an empty search there is nothing to clear, so the button is hidden.
    m_clearButton->setVisible(!search.isEmpty());
}

void LibrarySearchField::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The symbols were given the tertiary colour of the old palette, so a palette change redraws
    // them in the new one.
    if (event->type() == QEvent::PaletteChange)
        drawSymbols();
}

void LibrarySearchField::drawSymbols()
{
    const QColor tertiary = Styles::tertiaryLabel(palette());
    Symbols::setSymbol(m_magnifier, QStringLiteral("magnifyingglass"), kFieldSymbolSize, tertiary);
    Symbols::setSymbol(m_clearButton, QStringLiteral("xmark.circle.fill"), kFieldSymbolSize, tertiary);
}
