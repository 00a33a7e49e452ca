/*
 * Builds the advanced-filter popover and keeps it in step with the browsing filters. A control's
 * handler reads the current filters from Browsing, changes its fields and writes the whole value
 * back with setFilters; the filtersChanged connection runs follow(), which sets the controls from
 * the filters. follow() is run once at the end of the constructor so the controls start from the
 * filters as they are. The chip grid's column count is worked out once, from the fixed width.
 */
#include "ui/browser/AdvancedFilters.h"

#include "app/Browsing.h"
#include "ui/widgets/Styles.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr qreal kHeadlineSize = 12;
constexpr qreal kBodySize = 12;
constexpr qreal kCaption2Size = 9;
constexpr int kChipRadius = 4;
constexpr qreal kSelectedOpacity = 0.22;
constexpr qreal kUnselectedOpacity = 0.06;

// A word-wrapped label in the given size, weight and colour, owned by the parent.
QLabel* label(
    const QString& text, qreal size, const QColor& colour, QWidget* parent, QFont::Weight weight = QFont::Normal)
{
    auto* result = new QLabel(text, parent);
    result->setFont(Styles::font(size, weight));
    result->setWordWrap(true);
    Styles::setTextColour(result, colour);
    return result;
}

// A one-pixel plain line whose colour is the separator colour of the parent's palette as it is
// when made, so the parent must not be null.
QFrame* filterDivider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setFixedHeight(1);
    QPalette colours = line->palette();
    colours.setColor(QPalette::WindowText, Styles::separator(parent->palette()));
    line->setPalette(colours);
    return line;
}

// Adds a new column with 5-pixel spacing to the outer one, which takes ownership of it, and
// returns it for filling.
QVBoxLayout* section(QVBoxLayout* column)
{
    auto* layout = new QVBoxLayout;
    layout->setSpacing(5);
    column->addLayout(layout);
    return layout;
}

} // namespace

QList<FontClass> AdvancedFilters::shownClasses()
{
    QList<FontClass> classes;
    for (const FontClass fontClass : FontClasses::all) {
        if (fontClass != FontClass::unknown)
            classes.append(fontClass);
    }
    return classes;
}

int AdvancedFilters::italicChoice(const Filters& filters)
{
    if (filters.onlyItalic)
        return 1;
    return filters.hideItalic ? 2 : 0;
}

// Adding one spacing to the width accounts for the last column needing none after it: for 290 − 2
// × 16 = 258, (258 + 5) / (92 + 5) = 263 / 97 = 2 columns; a width too small for one column still
// gives 1.
int AdvancedFilters::chipColumns(int width)
{
    return std::max(1, (width + kChipSpacing) / (kChipMinimumWidth + kChipSpacing));
}

// Expands across its grid cell but keeps its hinted height; the accessible name is the class
// label.
AdvancedFilters::Chip::Chip(FontClass fontClass, QWidget* parent)
    : QAbstractButton(parent)
    , m_class(fontClass)
{
    setText(FontClasses::label(fontClass));
    setAccessibleName(text());
    setFont(Styles::font(kCaption2Size));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void AdvancedFilters::Chip::setSelected(bool selected)
{
    // Repaints only when the state actually changes.
    if (selected == m_selected)
        return;
    m_selected = selected;
    update();
}

QSize AdvancedFilters::Chip::sizeHint() const
{
    // The text's width plus 8 pixels and its line height plus 6 pixels.
    return { fontMetrics().horizontalAdvance(text()) + 8, fontMetrics().height() + 6 };
}

void AdvancedFilters::Chip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A chosen chip is tinted with the accent and any other chip with the text colour, both at low
    // alpha, so the fill follows the palette.
    QColor fill = m_selected ? Styles::accent(palette()) : palette().color(QPalette::WindowText);
    fill.setAlphaF(m_selected ? kSelectedOpacity : kUnselectedOpacity);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(rect()), kChipRadius, kChipRadius);
    // The label keeps the primary label colour in both states.
    painter.setPen(Styles::primaryLabel(palette()));
    painter.drawText(rect(), Qt::AlignCenter, text());
}

AdvancedFilters::AdvancedFilters(Browsing& browsing, QWidget* parent)
    : QWidget(parent)
    , m_browsing(browsing)
{
    setObjectName(QStringLiteral("AdvancedFilters"));
    setFixedWidth(kWidth);
    const QPalette& colours = palette();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    column->setSpacing(14);

    column->addWidget(
        label(tr("Filtres avancés"), kHeadlineSize, Styles::primaryLabel(colours), this, QFont::DemiBold));

    QVBoxLayout* classes = section(column);
    classes->addWidget(label(tr("Classement"), Styles::kCaption, Styles::secondaryLabel(colours), this));
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(kChipSpacing);
    grid->setVerticalSpacing(kChipSpacing);
    // Chips are placed row by row: with 2 columns, chip i goes to row i / 2 and column i % 2, so
    // the fifth chip (i = 4) sits at row 2, column 0.
    const int columns = chipColumns(kWidth - 2 * kPadding);
    const QList<FontClass> shown = shownClasses();
    for (int i = 0; i < shown.size(); ++i) {
        auto* chip = new Chip(shown.at(i), this);
        connect(chip, &QAbstractButton::clicked, this, [this, chip] {
            // The selection the chip showed when clicked decides.
            Filters filters = m_browsing.filters();
            if (chip->isSelected())
                filters.classes.erase(chip->fontClass());
            else
                filters.classes.insert(chip->fontClass());
            // The chip's look is not changed here: follow() sets it once the filters report their
            // change.
            m_browsing.setFilters(filters);
        });
        m_chips.append(chip);
        grid->addWidget(chip, i / columns, i % columns);
    }
    classes->addLayout(grid);
    column->addWidget(filterDivider(this));

    QVBoxLayout* italics = section(column);
    italics->addWidget(label(tr("Italiques"), Styles::kCaption, Styles::secondaryLabel(colours), this));
    auto* segmented = new QHBoxLayout;
    segmented->setSpacing(0);
    // Exclusive group whose button ids are the choice numbers 0, 1 and 2 that idClicked hands to
    // setItalicChoice.
    auto* group = new QButtonGroup(this);
    group->setExclusive(true);
    const QString titles[] = { tr("Toutes"), tr("Italiques seules"), tr("Sans italiques") };
    // Three segments, matching the three titles in order.
    for (int choice = 0; choice < 3; ++choice) {
        auto* segment = new QToolButton(this);
        segment->setText(titles[choice]);
        segment->setCheckable(true);
        segment->setFont(Styles::font(Styles::kCaption));
        segment->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        group->addButton(segment, choice);
        m_segments.append(segment);
        segmented->addWidget(segment);
    }
    connect(group, &QButtonGroup::idClicked, this, &AdvancedFilters::setItalicChoice);
    italics->addLayout(segmented);
    column->addWidget(filterDivider(this));

    QVBoxLayout* required = section(column);
    required->addWidget(label(tr("Contient les caractères"), Styles::kCaption, Styles::secondaryLabel(colours), this));
    m_required = new QLineEdit(this);
    m_required->setObjectName(QStringLiteral("RequiredCharacters"));
    m_required->setFont(Styles::font(kBodySize));
    m_required->setPlaceholderText(tr("ex. : ∂ ß æ ①"));
    // Only the user's edits are written: a text shown because the filters changed is not written back.
    connect(m_required, &QLineEdit::textEdited, this, [this](const QString& text) {
        Filters filters = m_browsing.filters();
        // The text is stored exactly as typed.
        filters.requiredGlyphs = text;
        m_browsing.setFilters(filters);
    });
    required->addWidget(m_required);
    required->addWidget(label(tr("Ne garde que les polices où chacun de ces caractères existe vraiment."),
        kCaption2Size, Styles::secondaryLabel(colours), this));
    column->addWidget(filterDivider(this));

    auto* risky = new QVBoxLayout;
    risky->setSpacing(1);
    m_risky = new QCheckBox(tr("Licences à risque"), this);
    m_risky->setObjectName(QStringLiteral("RiskyLicenses"));
    m_risky->setFont(Styles::font(Styles::kCaption));
    // clicked rather than toggled, so setChecked from follow() does not write the filters back.
    connect(m_risky, &QCheckBox::clicked, this, [this](bool on) {
        Filters filters = m_browsing.filters();
        filters.riskyLicenseOnly = on;
        m_browsing.setFilters(filters);
    });
    risky->addWidget(m_risky);
    QLabel* note = label(tr("Intégration interdite (fsType)"), kCaption2Size, Styles::secondaryLabel(colours), this);
    // Under the box's text, not under the box.
    note->setIndent(
        style()->pixelMetric(QStyle::PM_IndicatorWidth) + style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing));
    risky->addWidget(note);
    column->addLayout(risky);

    connect(&m_browsing, &Browsing::filtersChanged, this, &AdvancedFilters::follow);
    follow();
}

// A linear search; null for a class that has no chip, such as unknown.
AdvancedFilters::Chip* AdvancedFilters::chip(FontClass fontClass) const
{
    for (Chip* candidate : m_chips) {
        if (candidate->fontClass() == fontClass)
            return candidate;
    }
    return nullptr;
}

void AdvancedFilters::setItalicChoice(int choice)
{
    // The filters are read again between the two writes, so the second write starts from what the
    // first left. Choice 1 gives onlyItalic on and hideItalic off, 2 the reverse, 0 or any other
    // number both off.
    Filters filters = m_browsing.filters();
    filters.onlyItalic = choice == 1;
    m_browsing.setFilters(filters);
    filters = m_browsing.filters();
    filters.hideItalic = choice == 2;
    m_browsing.setFilters(filters);
}

// None of these setters writes back: chips change only their look, segments are set with
// setChecked, which does not emit idClicked, setText does not emit textEdited, and setChecked does
// not emit clicked.
void AdvancedFilters::follow()
{
    const Filters& filters = m_browsing.filters();
    for (Chip* chip : m_chips)
        chip->setSelected(filters.classes.contains(chip->fontClass()));
    const int choice = italicChoice(filters);
    for (int i = 0; i < m_segments.size(); ++i)
        m_segments.at(i)->setChecked(i == choice);
    // Compared first so that a text the user is typing, which is already stored, is not set again
    // under the cursor.
    if (m_required->text() != filters.requiredGlyphs)
        m_required->setText(filters.requiredGlyphs);
    m_risky->setChecked(filters.riskyLicenseOnly);
}
