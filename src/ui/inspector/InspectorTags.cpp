/*
 * Builds the inspector's tag section from three rows: chips for the family's tags, a line edit,
 * and suggestion buttons. The rows hold no state of their own. refreshChips and refreshSuggestions
 * empty a row and fill it again from m_userLists, and they run on a new family, a
 * tagsByFamilyChanged signal or a palette change. Typing only refreshes the suggestions. Return in
 * the field, a suggestion click and a chip's remove button all end in UserLists::setTag for
 * m_family. Each row widget carries its tag name as the "tag" property, which the lookup methods
 * read back.
 */
#include "ui/inspector/InspectorTags.h"

#include "app/UserLists.h"
#include "platform/Text.h"
#include "ui/inspector/FlowLayout.h"
#include "ui/widgets/HoverHelp.h"
#include "ui/widgets/Styles.h"
#include "ui/widgets/Symbols.h"

#include <QAbstractButton>
#include <QEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

#include <algorithm>
#include <cmath>

namespace {

// Chip metrics. The text size goes to Styles::font, the spacing separates the name from the remove
// button, and the padding becomes the chip layout's margins.
constexpr qreal kChipTextSize = 10;
constexpr int kChipSpacing = 3;
constexpr int kChipPaddingH = 6;
constexpr int kChipPaddingV = 2;
constexpr qreal kChipFillOpacity = 0.15;
constexpr int kTagRemoveSymbolSize = 8;
// Suggestion metrics. The padding is added on each side in Suggestion::sizeHint, and the opacity
// scales the style's own alpha instead of replacing it.
constexpr qreal kSuggestionTextSize = 9.5;
constexpr qreal kSuggestionPaddingH = 5;
constexpr qreal kSuggestionPaddingV = 2;
constexpr qreal kSuggestionFillOpacity = 0.6;

// A corner radius of half the height makes both short ends full semicircles, so a chip 20 px tall
// gets 10 px radii whatever its width. The antialiasing hint stays set on the caller's painter.
void fillCapsule(QPainter& painter, const QRectF& bounds, const QColor& colour)
{
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath capsule;
    capsule.addRoundedRect(bounds, bounds.height() / 2, bounds.height() / 2);
    painter.fillPath(capsule, colour);
}

// Widgets of a flow row go on the next turn of the event loop: a click on one of them may be what
// changed the tags.
void emptyFlow(QWidget* row)
{
    QLayout* layout = row->layout();
    // takeAt(0) until it returns null drains the layout from the front. Each layout item is
    // deleted here at once, but its widget is only scheduled for deletion.
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            // Hidden at once so the old widget leaves the screen and stops receiving mouse events
            // before deleteLater runs.
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
}

} // namespace

// One tag of the family: its name and a small button that removes it, on an accent-tinted capsule.
class InspectorTags::Chip final : public QWidget {
public:
    // The tag is kept as a dynamic property so chipNames and removeButton can read it from each
    // widget in the row.
    Chip(const QString& tag, QWidget* parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("tagChip"));
        setProperty("tag", tag);
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(kChipPaddingH, kChipPaddingV, kChipPaddingH, kChipPaddingV);
        layout->setSpacing(kChipSpacing);
        auto* name = new QLabel(tag, this);
        // Plain text, so a tag containing markup characters shows exactly as typed.
        name->setTextFormat(Qt::PlainText);
        name->setFont(Styles::font(kChipTextSize));
        layout->addWidget(name, 0, Qt::AlignVCenter);
        remove = new QToolButton(this);
        remove->setObjectName(QStringLiteral("removeTag"));
        remove->setAutoRaise(true);
        remove->setFocusPolicy(Qt::NoFocus);
        // Tints the symbol with the palette the chip has now; changeEvent tints it again if that
        // palette changes later.
        tintRemoveSymbol();
        HoverHelp::attach(remove, { "InspectorTags", QT_TRANSLATE_NOOP("InspectorTags", "Retirer ce tag") });
        layout->addWidget(remove, 0, Qt::AlignVCenter);
        // A fixed policy keeps the chip at its size hint instead of letting the row's layout
        // stretch it.
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

    // Public so InspectorTags can connect its clicked signal and removeButton can hand it out.
    QToolButton* remove;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        QColor fill = Styles::accent(palette());
        // The accent colour at 15% alpha, so the capsule is a light tint over whatever lies behind
        // it.
        fill.setAlphaF(kChipFillOpacity);
        fillCapsule(painter, QRectF(rect()), fill);
    }

    // A widget hears of a new palette before its children have it, so a chip made while the appearance
    // changes starts from the old one: the symbol follows the palette the chip ends up with.
    void changeEvent(QEvent* event) override
    {
        QWidget::changeEvent(event);
        if (event->type() == QEvent::PaletteChange)
            tintRemoveSymbol();
    }

private:
    void tintRemoveSymbol()
    {
        Symbols::setSymbol(remove, QStringLiteral("xmark"), kTagRemoveSymbolSize, Styles::secondaryLabel(palette()));
    }
};

// A tag in use elsewhere, offered with "+ " before its name on a faint capsule.
class InspectorTags::Suggestion final : public QAbstractButton {
public:
    // The button text carries the "+ " prefix, but the tag property keeps the bare name.
    // suggestionNames and suggestionButton compare against that bare name.
    Suggestion(const QString& tag, QWidget* parent)
        : QAbstractButton(parent)
    {
        setObjectName(QStringLiteral("tagSuggestion"));
        setProperty("tag", tag);
        setText(QStringLiteral("+ ") + tag);
        setFont(Styles::font(kSuggestionTextSize));
        setFocusPolicy(Qt::NoFocus);
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

    // Width is the text's advance plus 5 px on each side, rounded up: an advance of 40.3 gives
    // ceil(50.3) = 51. Height adds 2 px above and below the font's line height in the same way.
    QSize sizeHint() const override
    {
        const QFontMetricsF metrics(font());
        return { static_cast<int>(std::ceil(metrics.horizontalAdvance(text()) + 2 * kSuggestionPaddingH)),
            static_cast<int>(std::ceil(metrics.height() + 2 * kSuggestionPaddingV)) };
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        QColor fill = Styles::quaternaryFill(palette());
        // Scales the style's own alpha instead of replacing it, so a fill already at 0.2 alpha
        // ends at 0.12.
        fill.setAlphaF(fill.alphaF() * kSuggestionFillOpacity);
        fillCapsule(painter, QRectF(rect()), fill);
        painter.setPen(Styles::secondaryLabel(palette()));
        painter.drawText(QRectF(rect()), Qt::AlignCenter, text());
    }
};

// Keeps the order of allTags and drops a tag when any family tag matches it under
// Text::canonicallyEqual. Every library tag is compared with every family tag. A name that appears
// twice in allTags and is not owned appears twice in the result.
QStringList InspectorTags::suggestions(const QList<UserLists::TagCount>& allTags, const QStringList& familyTags)
{
    QStringList result;
    for (const UserLists::TagCount& tag : allTags) {
        const bool owned = std::any_of(familyTags.cbegin(), familyTags.cend(),
            [&](const QString& own) { return Text::canonicallyEqual(own, tag.name); });
        if (!owned)
            result.append(tag.name);
    }
    return result;
}

// Folds the draft once, then folds each candidate as it is tested. With 30 suggestions and an
// empty draft, the first 12 are returned.
QStringList InspectorTags::shownSuggestions(const QStringList& suggestions, const QString& draft)
{
    QStringList shown;
    const QString folded = Text::fold(draft);
    for (const QString& tag : suggestions) {
        // Checked before the match test, so no more than kMaxSuggestions are kept and the scan
        // stops as soon as the cap is reached.
        if (shown.size() == kMaxSuggestions)
            break;
        if (draft.isEmpty() || Text::fold(tag).contains(folded))
            shown.append(tag);
    }
    return shown;
}

// Creates the chip row, the field and the suggestion row in top-to-bottom order. Each row
// container gets a FlowLayout, then both rows are filled once.
InspectorTags::InspectorTags(UserLists& userLists, const QString& family, QWidget* parent)
    : Section2({ "InspectorTags", QT_TRANSLATE_NOOP("InspectorTags", "Tags") }, parent)
    , m_userLists(userLists)
    , m_family(family)
    , m_chips(new QWidget(this))
    , m_field(new QLineEdit(this))
    , m_suggestions(new QWidget(this))
{
    setObjectName(QStringLiteral("inspectorTags"));
    m_chips->setObjectName(QStringLiteral("tagChips"));
    // The refresh and lookup methods reach this layout through m_chips->layout().
    new FlowLayout(kFlowSpacing, m_chips);
    m_field->setObjectName(QStringLiteral("tagField"));
    m_field->setPlaceholderText(tr("Ajouter un tag (Entrée)"));
    m_field->setFont(Styles::font(Styles::kCaption));
    m_field->setClearButtonEnabled(false);
    m_suggestions->setObjectName(QStringLiteral("tagSuggestions"));
    new FlowLayout(kFlowSpacing, m_suggestions);
    addWidget(m_chips);
    addWidget(m_field);
    addWidget(m_suggestions);

    // Return adds the draft to the family. Each keystroke only narrows the suggestions; the chips
    // stay as they are.
    connect(m_field, &QLineEdit::returnPressed, this, &InspectorTags::submit);
    connect(m_field, &QLineEdit::textChanged, this, &InspectorTags::refreshSuggestions);
    // Any tag change redraws both rows. A tag added to this family must leave the suggestions, and
    // one removed may reappear among them.
    connect(&m_userLists, &UserLists::tagsByFamilyChanged, this, [this] {
        refreshChips();
        refreshSuggestions();
    });
    refreshChips();
    refreshSuggestions();
}

// The same family is a no-op, so the rows are not torn down and rebuilt needlessly. The typed
// draft is kept when the family changes.
void InspectorTags::setFamily(const QString& family)
{
    if (family == m_family)
        return;
    m_family = family;
    refreshChips();
    refreshSuggestions();
}

QStringList InspectorTags::chipNames() const
{
    QStringList names;
    // refreshChips hides the row exactly when the family has no tags, so a hidden row reports an
    // empty list.
    if (m_chips->isHidden())
        return names;
    // Reads the tag property of each layout item in layout order. Every item in the row is a
    // widget added by refreshChips.
    for (int i = 0; i < m_chips->layout()->count(); ++i)
        names.append(m_chips->layout()->itemAt(i)->widget()->property("tag").toString());
    return names;
}

QStringList InspectorTags::suggestionNames() const
{
    QStringList names;
    if (m_suggestions->isHidden())
        return names;
    for (int i = 0; i < m_suggestions->layout()->count(); ++i)
        names.append(m_suggestions->layout()->itemAt(i)->widget()->property("tag").toString());
    return names;
}

QAbstractButton* InspectorTags::removeButton(const QString& tag) const
{
    // Returns the first chip whose tag matches exactly, with no folding, and null when none does.
    // The static_cast relies on every widget in the chip row being a Chip.
    for (int i = 0; i < m_chips->layout()->count(); ++i) {
        auto* chip = static_cast<Chip*>(m_chips->layout()->itemAt(i)->widget());
        if (chip->property("tag").toString() == tag)
            return chip->remove;
    }
    return nullptr;
}

QAbstractButton* InspectorTags::suggestionButton(const QString& tag) const
{
    for (int i = 0; i < m_suggestions->layout()->count(); ++i) {
        auto* button = static_cast<Suggestion*>(m_suggestions->layout()->itemAt(i)->widget());
        if (button->property("tag").toString() == tag)
            return button;
    }
    return nullptr;
}

void InspectorTags::submit()
{
    // Emptied in every case, also when the user lists ignore the name.
    const QString draft = m_field->text();
    // Clearing emits textChanged, which refreshes the suggestions for an empty draft. Any redraw
    // that setTag causes afterwards also sees the empty field.
    m_field->clear();
    // The trailing flag is true here and in add(), and false in the chip's remove handler.
    m_userLists.setTag(draft, { m_family }, true);
}

// Runs on a suggestion click. It clears the draft that narrowed the list, then adds the tag as the
// library spells it.
void InspectorTags::add(const QString& tag)
{
    m_field->clear();
    m_userLists.setTag(tag, { m_family }, true);
}

void InspectorTags::refreshChips()
{
    // Rebuilds every chip for m_family from the user lists.
    emptyFlow(m_chips);
    const QStringList tags = m_userLists.tags(m_family);
    for (const QString& tag : tags) {
        auto* chip = new Chip(tag, m_chips);
        // The lambda captures the tag by value, so it names the right tag whatever happens to the
        // row later. The connection ends when emptyFlow's deleteLater destroys the chip.
        connect(
            chip->remove, &QToolButton::clicked, this, [this, tag] { m_userLists.setTag(tag, { m_family }, false); });
        m_chips->layout()->addWidget(chip);
    }
    m_chips->setVisible(!tags.isEmpty());
}

void InspectorTags::refreshSuggestions()
{
    emptyFlow(m_suggestions);
    // All library tags minus the family's, narrowed by the field's current text and capped at
    // kMaxSuggestions.
    const QStringList shown
        = shownSuggestions(suggestions(m_userLists.allTags(), m_userLists.tags(m_family)), m_field->text());
    for (const QString& tag : shown) {
        auto* button = new Suggestion(tag, m_suggestions);
        connect(button, &QAbstractButton::clicked, this, [this, tag] { add(tag); });
        m_suggestions->layout()->addWidget(button);
    }
    m_suggestions->setVisible(!shown.isEmpty());
}

void InspectorTags::changeEvent(QEvent* event)
{
    Section2::changeEvent(event);
    // Both rows are rebuilt so every new chip and suggestion starts from the palette now in force.
    if (event->type() == QEvent::PaletteChange) {
        refreshChips();
        refreshSuggestions();
    }
}
