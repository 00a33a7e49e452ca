/*
 * Builds the library browser's top row and keeps it in step with the user's browsing: a family
 * count, three flag chips, the language and advanced popovers, a tag menu, and the update, save
 * and reset buttons. Every control copies the current Filters from browsing, changes the copy and
 * writes it back whole with setFilters. followFilters then redraws the chips, labels and button
 * visibility from browsing's signals, so the bar keeps no filter state of its own. The count is
 * lazy: inputsChanged marks it stale and posts one queued refreshCount, which reads
 * VisibleFamilies only while the bar is on screen, and showEvent posts again if it is still stale.
 * The popovers are made at each opening and tracked through QPointer members that are cleared when
 * they close.
 */
#include "ui/browser/FilterBar.h"

#include "app/Browsing.h"
#include "app/Prompts.h"
#include "app/UserLists.h"
#include "app/VisibleFamilies.h"
#include "core/ScriptCoverage.h"
#include "ui/browser/AdvancedFilters.h"
#include "ui/browser/FilterChip.h"
#include "ui/browser/FilterPopover.h"
#include "ui/browser/LanguagePicker.h"
#include "ui/panes/Panes.h"
#include "ui/widgets/HoverHelp.h"
#include "ui/widgets/Styles.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>

#include <algorithm>

namespace {

// The 14-point vertical rules between the groups of the bar.
class Rule final : public QWidget {
public:
    explicit Rule(QWidget* parent)
        : QWidget(parent)
    {
        // The size is fixed so the layout never stretches the rule; the row's extra space goes to
        // the stretch item only.
        setFixedSize(1, 14);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Styles::separator(palette()));
    }
};

// Menus read a lone "&" as a mnemonic; tag names are shown as they are.
QString verbatim(QString text)
{
    // Each ampersand is doubled: a tag "R&D (3)" becomes "R&&D (3)", which the menu draws as "R&D
    // (3)" with no mnemonic.
    return text.replace(QLatin1Char('&'), QLatin1String("&&"));
}

// Used for the two text-only actions, update and reset, in the caption font without a frame until
// hovered.
QToolButton* textButton(const QString& title, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setText(title);
    button->setFont(Styles::font(Styles::kCaption));
    return button;
}

} // namespace

// Gives the language chip its label in followFilters, which calls it only for a non-zero mask.
qsizetype FilterBar::languageCount(quint64 mask)
{
    return ScriptCoverage::languages(mask).size();
}

// The controls are added left to right, and the signals are connected after them. The three
// follow/apply calls at the end then show the current state without waiting for a change. The
// count starts stale and is first taken when the bar is shown.
FilterBar::FilterBar(const BrowserParts& parts, const Panes& panes, QWidget* parent)
    : QWidget(parent)
    , m_parts(parts)
    , m_panes(panes)
{
    setObjectName(QStringLiteral("FilterBar"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(kPaddingH, kPaddingV, kPaddingH, kPaddingV);
    row->setSpacing(kSpacing);

    m_count = new QLabel(this);
    m_count->setObjectName(QStringLiteral("FamilyCount"));
    m_count->setFont(Styles::font(Styles::kCaption));
    row->addWidget(m_count);
    row->addWidget(new Rule(this));

    // The strings are only marked for translation here: addChip translates the title with tr, and
    // HoverHelp receives the context and source text.
    m_variable = addChip(QT_TRANSLATE_NOOP("FilterBar", "Variable"), "slider.horizontal.3", &Filters::onlyVariable,
        QT_TRANSLATE_NOOP("FilterBar", "N'afficher que les polices variables."));
    m_monospace = addChip(QT_TRANSLATE_NOOP("FilterBar", "Mono"), "chevron.left.forwardslash.chevron.right",
        &Filters::onlyMonospace,
        QT_TRANSLATE_NOOP(
            "FilterBar", "N'afficher que les polices à chasse fixe, où chaque caractère a la même largeur."));
    m_color = addChip(QT_TRANSLATE_NOOP("FilterBar", "Polices couleur"), "paintpalette", &Filters::onlyColor,
        QT_TRANSLATE_NOOP(
            "FilterBar", "N'afficher que les polices dont les caractères sont dessinés en couleur, comme les emoji."));
    for (FilterChip* chip : { m_variable, m_monospace, m_color })
        row->addWidget(chip);
    row->addWidget(new Rule(this));

    m_languages = new FilterChip(QStringLiteral("globe"), this);
    m_languages->setObjectName(QStringLiteral("LanguageButton"));
    m_languages->setAccessibleName(tr("Langues"));
    HoverHelp::attach(m_languages, { "FilterBar", QT_TRANSLATE_NOOP("FilterBar", "Langues") },
        { "FilterBar",
            QT_TRANSLATE_NOOP(
                "FilterBar", "N'afficher que les polices qui prennent vraiment en charge ces langues ou écritures.") });
    // A click toggles: it opens a popover when none is open and closes the open one otherwise.
    connect(m_languages, &QToolButton::clicked, this, [this] { setShowLanguages(!showLanguages()); });
    row->addWidget(m_languages);

    // It never lights up: only the right-hand buttons tell that advanced filters are on.
    m_advanced = new FilterChip(QStringLiteral("line.3.horizontal.decrease.circle"), this);
    m_advanced->setObjectName(QStringLiteral("AdvancedButton"));
    m_advanced->setAccessibleName(tr("Filtres avancés"));
    HoverHelp::attach(m_advanced, { "FilterBar", QT_TRANSLATE_NOOP("FilterBar", "Filtres avancés") },
        { "FilterBar",
            QT_TRANSLATE_NOOP("FilterBar", "Classement, italiques, caractères requis, licences à risque.") });
    connect(m_advanced, &QToolButton::clicked, this, [this] { setShowAdvanced(!showAdvanced()); });
    row->addWidget(m_advanced);

    m_tagButton = new FilterChip(QStringLiteral("tag"), this);
    m_tagButton->setObjectName(QStringLiteral("TagFilterButton"));
    m_tagButton->setAccessibleName(tr("Tags"));
    // Opened by hand rather than as the button's own menu, which would draw a menu arrow beside the tag.
    m_tagMenu = new QMenu(m_tagButton);
    m_tagMenu->setObjectName(QStringLiteral("TagFilterMenu"));
    // Rebuilt at each opening, so the tags, their counts and the checks are those of that moment.
    connect(m_tagMenu, &QMenu::aboutToShow, this, &FilterBar::rebuildTagMenu);
    connect(m_tagButton, &QToolButton::clicked, this,
        [this] { m_tagMenu->popup(m_tagButton->mapToGlobal(QPoint(0, m_tagButton->height()))); });
    HoverHelp::attach(m_tagButton, { "FilterBar", QT_TRANSLATE_NOOP("FilterBar", "Tags") },
        { "FilterBar",
            QT_TRANSLATE_NOOP("FilterBar", "N'afficher que les familles qui portent tous les tags cochés.") });
    row->addWidget(m_tagButton);

    row->addStretch(1);

    m_update = textButton(tr("Mettre à jour la collection"), this);
    m_update->setObjectName(QStringLiteral("UpdateSmartCollectionButton"));
    HoverHelp::attach(m_update, { "FilterBar", QT_TRANSLATE_NOOP("FilterBar", "Mettre à jour la collection") },
        { "FilterBar", QT_TRANSLATE_NOOP("FilterBar", "Remplace ses critères par les filtres actuels.") });
    connect(m_update, &QToolButton::clicked, this, &FilterBar::updateSmartCollection);
    row->addWidget(m_update);

    auto* save = new FilterChip(QStringLiteral("gearshape.2"), this);
    save->setLabel(tr("Enregistrer"));
    m_save = save;
    m_save->setObjectName(QStringLiteral("SaveSmartCollectionButton"));
    HoverHelp::attach(m_save, { "FilterBar", QT_TRANSLATE_NOOP("FilterBar", "Enregistrer") },
        { "FilterBar",
            QT_TRANSLATE_NOOP(
                "FilterBar", "Enregistre ces filtres comme collection intelligente, dans la barre latérale.") });
    // Only shows the prompt; the filters stay as they are until the prompt acts.
    connect(m_save, &QToolButton::clicked, this, [this] { m_parts.prompts.setSmartPromptVisible(true); });
    row->addWidget(m_save);

    m_reset = textButton(tr("Réinitialiser"), this);
    m_reset->setObjectName(QStringLiteral("ResetButton"));
    HoverHelp::attach(m_reset, { "FilterBar", QT_TRANSLATE_NOOP("FilterBar", "Réinitialiser") },
        { "FilterBar", QT_TRANSLATE_NOOP("FilterBar", "Retire tous les filtres.") });
    // Default Filters in one setFilters call, so listeners see one change, not one per filter.
    connect(m_reset, &QToolButton::clicked, this, [this] { m_parts.browsing.setFilters(Filters()); });
    row->addWidget(m_reset);

    connect(&m_parts.browsing, &Browsing::filtersChanged, this, &FilterBar::followFilters);
    // The selection matters too: the update button shows only while a smart collection is
    // selected.
    connect(&m_parts.browsing, &Browsing::sidebarSelectionChanged, this, &FilterBar::followFilters);
    connect(&m_parts.userLists, &UserLists::tagsByFamilyChanged, this, &FilterBar::followTags);
    // Everything the visible families depend on, as the browser follows it.
    connect(&m_parts.visibleFamilies, &VisibleFamilies::inputsChanged, this, &FilterBar::scheduleCount);

    applyColours();
    followFilters();
    followTags();
}

void FilterBar::applyColours()
{
    // The count and the reset text take the secondary label colour. m_reset gets a palette copy
    // that would not follow a theme change by itself, hence the rerun from changeEvent.
    const QColor secondary = Styles::secondaryLabel(palette());
    Styles::setTextColour(m_count, secondary);
    QPalette resetColours = m_reset->palette();
    resetColours.setColor(QPalette::ButtonText, secondary);
    m_reset->setPalette(resetColours);
}

void FilterBar::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        applyColours();
}

// flag points at one bool member of Filters. For example, with &Filters::onlyMonospace set to
// false, a click writes back a copy in which it is true, with every other filter untouched.
FilterChip* FilterBar::addChip(const char* title, const char* symbol, bool Filters::*flag, const char* help)
{
    auto* chip = new FilterChip(QLatin1String(symbol), this);
    chip->setLabel(tr(title));
    HoverHelp::attach(chip, { "FilterBar", title }, { "FilterBar", help });
    connect(chip, &QToolButton::clicked, this, [this, flag] {
        Filters filters = m_parts.browsing.filters();
        filters.*flag = !(filters.*flag);
        m_parts.browsing.setFilters(filters);
    });
    return chip;
}

void FilterBar::followFilters()
{
    const Filters& filters = m_parts.browsing.filters();
    m_variable->setLit(filters.onlyVariable);
    m_monospace->setLit(filters.onlyMonospace);
    m_color->setLit(filters.onlyColor);

    // The language chip is lit while any language bit is set and labelled with the number of
    // languages the mask picks, else blank.
    m_languages->setLit(filters.languageBits != 0);
    m_languages->setLabel(filters.languageBits != 0 ? QString::number(languageCount(filters.languageBits)) : QString());

    m_tagButton->setLit(!filters.tags.isEmpty());
    // Labelled with the number of checked tags, blank when none.
    m_tagButton->setLabel(filters.tags.isEmpty() ? QString() : QString::number(filters.tags.size()));

    const bool active = filters.isActive();
    // Update needs both an active filter and a smart collection selected; save and reset need only
    // an active filter.
    m_update->setVisible(active && m_parts.browsing.sidebarSelection().kind() == SidebarSelection::Kind::smart);
    m_save->setVisible(active);
    m_reset->setVisible(active);
}

void FilterBar::followTags()
{
    // Hidden when the library has no tags at all, whatever filters.tags holds.
    m_tagButton->setVisible(!m_parts.userLists.allTags().isEmpty());
}

void FilterBar::rebuildTagMenu()
{
    // Clearing drops the previous opening's actions, so their connections go with them before new
    // ones are made.
    m_tagMenu->clear();
    const QSet<QString>& checked = m_parts.browsing.filters().tags;
    // Matching is by canonical equality, not set lookup, so a stored tag that differs only in form
    // from the library's name still checks its item.
    const auto isChecked = [&](const QString& name) {
        return std::any_of(
            checked.cbegin(), checked.cend(), [&](const QString& tag) { return Text::canonicallyEqual(tag, name); });
    };
    for (const UserLists::TagCount& tag : m_parts.userLists.allTags()) {
        QAction* item = m_tagMenu->addAction(
            verbatim(tag.name + QStringLiteral(" (") + QString::number(tag.count) + QLatin1Char(')')));
        item->setCheckable(true);
        item->setChecked(isChecked(tag.name));
        item->setData(tag.name);
        // Copied out because tag refers into the list being iterated, and the slot runs later.
        const QString name = tag.name;
        // Checking inserts the exact library name. Unchecking erases every stored tag canonically
        // equal to it, so all variants go at once.
        connect(item, &QAction::triggered, this, [this, name](bool on) {
            Filters filters = m_parts.browsing.filters();
            if (on) {
                filters.tags.insert(name);
            } else {
                for (auto it = filters.tags.begin(); it != filters.tags.end();) {
                    // erase returns the next element, so the iterator only advances by hand when
                    // nothing was erased.
                    it = Text::canonicallyEqual(*it, name) ? filters.tags.erase(it) : std::next(it);
                }
            }
            m_parts.browsing.setFilters(filters);
        });
    }
    // "Aucun tag" is offered only when at least one tag is checked; it clears them all in one
    // change.
    if (!checked.isEmpty()) {
        m_tagMenu->addSeparator();
        QAction* none = m_tagMenu->addAction(tr("Aucun tag"));
        none->setObjectName(QStringLiteral("NoTagAction"));
        connect(none, &QAction::triggered, this, [this] {
            Filters filters = m_parts.browsing.filters();
            filters.tags.clear();
            m_parts.browsing.setFilters(filters);
        });
    }
}

void FilterBar::updateSmartCollection()
{
    const SidebarSelection selection = m_parts.browsing.sidebarSelection();
    // The button shows only for a smart selection, but the click is checked again against the
    // selection of this moment.
    if (selection.kind() != SidebarSelection::Kind::smart)
        return;
    // The filters are the user's work: they are cleared only once the collection holds them. A failure
    // is in the notice already.
    if (m_parts.browsing.updateSmartCollection(selection.key()))
        m_parts.browsing.setFilters(Filters());
}

void FilterBar::setShowLanguages(bool show)
{
    // An unchanged request does nothing, so a second popover is never stacked on the first.
    if (show == showLanguages())
        return;
    if (!show) {
        // The member becomes null through the closed connection made at opening.
        m_languagePopover->close();
        return;
    }
    // A fresh picker and popover at each opening, parented to the chip it hangs from.
    m_languagePopover = new FilterPopover(new LanguagePicker(m_parts.browsing, m_parts.library), m_languages);
    m_languagePopover->setObjectName(QStringLiteral("LanguagePopover"));
    connect(m_languagePopover, &FilterPopover::closed, this, [this] { m_languagePopover = nullptr; });
    m_languagePopover->popUp();
}

void FilterBar::setShowAdvanced(bool show)
{
    if (show == showAdvanced())
        return;
    if (!show) {
        m_advancedPopover->close();
        return;
    }
    // Made like the language popover; the advanced filters work on browsing directly.
    m_advancedPopover = new FilterPopover(new AdvancedFilters(m_parts.browsing), m_advanced);
    m_advancedPopover->setObjectName(QStringLiteral("AdvancedPopover"));
    connect(m_advancedPopover, &FilterPopover::closed, this, [this] { m_advancedPopover = nullptr; });
    m_advancedPopover->popUp();
}

void FilterBar::scheduleCount()
{
    // Marked stale on every change, but only one refresh is queued per burst. A reset of the
    // filters and of the selection in one turn posts a single refreshCount.
    m_countStale = true;
    if (m_countPosted)
        return;
    m_countPosted = true;
    QMetaObject::invokeMethod(this, &FilterBar::refreshCount, Qt::QueuedConnection);
}

void FilterBar::refreshCount()
{
    // Cleared first, so any change after this point posts a new refresh.
    m_countPosted = false;
    // A bar off screen runs no filter pass; it counts when it comes back. The pane may not have
    // followed the selection yet: the selection decides.
    const bool onScreen = isVisible() && !m_panes.slotFor(m_parts.browsing.sidebarSelection());
    if (!m_countStale || !onScreen)
        return;
    m_countStale = false;
    // %n picks the plural form from the number of visible families, narrowed to int as tr
    // requires.
    m_count->setText(tr("%n familles", nullptr, static_cast<int>(m_parts.visibleFamilies.families().size())));
}

void FilterBar::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Changes that came while hidden left the count stale; showing the bar posts the pass it
    // skipped.
    if (m_countStale)
        scheduleCount();
}

void FilterBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The whole bar is filled with the material colour before its children paint.
    painter.fillRect(rect(), Styles::material(palette()));
}
