/*
 * Builds the language popover from the script coverage table and keeps its checks and counts in
 * step with the browsing filters and the library. The table's rows are grouped into sections in
 * the order the groups are listed. Each Line paints its own check, label and count. A click only
 * writes the language mask through Browsing::setFilters. The lines change their look only when
 * follow runs, on filtersChanged, on familiesChanged and once at construction. follow is therefore
 * the only path by which state reaches the widgets.
 */
#include "ui/browser/LanguagePicker.h"

#include "app/Browsing.h"
#include "app/LibraryState.h"
#include "ui/widgets/Styles.h"
#include "ui/widgets/Symbols.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr qreal kPickerHeadlineSize = 12;
constexpr qreal kSmallSize = 9;
constexpr int kCheckSize = 11;
constexpr int kLineSpacing = 6;

QLabel* pickerLabel(const QString& text, const QFont& font, const QColor& colour, QWidget* parent)
{
    auto* result = new QLabel(text, parent);
    result->setFont(font);
    Styles::setTextColour(result, colour);
    return result;
}

} // namespace

// The whole table is scanned once per group, so a group's rows keep table order even when rows of
// other groups stand between them. A group with no rows still yields a section with only its
// heading.
QList<LanguagePicker::Section> LanguagePicker::sections()
{
    QList<Section> result;
    const QList<ScriptCoverage::Language>& table = ScriptCoverage::all();
    for (const QString& group : ScriptCoverage::groups()) {
        Section section { group, ScriptCoverage::groupLabel(group).toUpper(), {} };
        for (const ScriptCoverage::Language& language : table) {
            if (language.group == group)
                section.entries.append(language);
        }
        result.append(section);
    }
    return result;
}

quint64 LanguagePicker::bitOf(const QString& id)
{
    // A missing bit folds into 0. The click handler and follow both treat 0 as a row that cannot
    // be filtered on.
    return ScriptCoverage::bit(id).value_or(0);
}

LanguagePicker::Line::Line(const ScriptCoverage::Language& language, QWidget* parent)
    : QAbstractButton(parent)
    , m_id(language.id)
    , m_label(language.label)
{
    setObjectName(language.id);
    setFont(Styles::font(Styles::kCaption));
    setAccessibleName(language.label);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void LanguagePicker::Line::setShown(bool on, qint64 count)
{
    // follow calls this for every line on each change, so a repaint happens only when the check or
    // the count differs.
    if (on == m_on && count == m_count)
        return;
    m_on = on;
    m_count = count;
    update();
}

QSize LanguagePicker::Line::sizeHint() const
{
    return { kCheckSize + kLineSpacing + fontMetrics().horizontalAdvance(m_label),
        std::max(kCheckSize, fontMetrics().height()) };
}

// The check sits at the left and the count at the right. The label is elided into the space left
// between them, less one spacing.
void LanguagePicker::Line::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QPalette& colours = palette();
    const QString symbol = m_on ? QStringLiteral("checkmark.square.fill") : QStringLiteral("square");
    const QColor tint = m_on ? Styles::accent(colours) : Styles::secondaryLabel(colours);
    const QPixmap check = Symbols::pixmap(symbol, kCheckSize, tint, devicePixelRatioF());
    painter.drawPixmap(QPoint(0, (height() - kCheckSize) / 2), check);

    const QString count = QString::number(m_count);
    QFont countFont = Styles::font(kSmallSize);
    // Example: width 250 and a count "12" that is 10 px wide give textLeft 11 + 6 = 17 and a label
    // width of 250 - 17 - 10 - 6 = 217 px.
    const int countWidth = QFontMetrics(countFont).horizontalAdvance(count);
    const int textLeft = kCheckSize + kLineSpacing;
    painter.setPen(Styles::primaryLabel(colours));
    painter.setFont(font());
    painter.drawText(QRect(textLeft, 0, std::max(0, width() - textLeft - countWidth - kLineSpacing), height()),
        Qt::AlignLeft | Qt::AlignVCenter,
        fontMetrics().elidedText(m_label, Qt::ElideRight, std::max(0, width() - textLeft - countWidth - kLineSpacing)));
    painter.setPen(Styles::secondaryLabel(colours));
    painter.setFont(countFont);
    painter.drawText(QRect(0, 0, width(), height()), Qt::AlignRight | Qt::AlignVCenter, count);
}

LanguagePicker::LanguagePicker(Browsing& browsing, LibraryState& library, QWidget* parent)
    : QWidget(parent)
    , m_browsing(browsing)
    , m_library(library)
{
    setObjectName(QStringLiteral("LanguagePicker"));
    // The popover has a fixed size; the sections scroll inside it, vertically only.
    setFixedSize(kWidth, kHeight);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(14, 12, 14, 8);
    header->addWidget(pickerLabel(tr("Doit supporter"), Styles::font(kPickerHeadlineSize, QFont::DemiBold),
        Styles::primaryLabel(palette()), this));
    header->addStretch(1);
    auto* clear = new QToolButton(this);
    clear->setObjectName(QStringLiteral("ClearLanguages"));
    clear->setAutoRaise(true);
    clear->setText(tr("Tout décocher"));
    clear->setFont(Styles::font(Styles::kCaption));
    QPalette tint = clear->palette();
    tint.setColor(QPalette::ButtonText, Styles::accent(palette()));
    clear->setPalette(tint);
    // Clears every bit at once. follow then hides this button again, because the mask is 0.
    connect(clear, &QToolButton::clicked, this, [this] {
        Filters filters = m_browsing.filters();
        filters.languageBits = 0;
        m_browsing.setFilters(filters);
    });
    m_clear = clear;
    header->addWidget(clear);
    column->addLayout(header);

    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    divider->setFixedHeight(1);
    QPalette dividerColours = divider->palette();
    dividerColours.setColor(QPalette::WindowText, Styles::separator(palette()));
    divider->setPalette(dividerColours);
    column->addWidget(divider);

    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* list = new QWidget(scroll);
    auto* sectionsLayout = new QVBoxLayout(list);
    sectionsLayout->setContentsMargins(14, 10, 14, 10);
    sectionsLayout->setSpacing(10);
    // Each section adds its heading and then one Line per entry. Headings and lines are kept in
    // order for headings() and line().
    for (const Section& section : sections()) {
        auto* lines = new QVBoxLayout;
        lines->setSpacing(3);
        QLabel* heading = pickerLabel(
            section.heading, Styles::font(kSmallSize, QFont::DemiBold), Styles::secondaryLabel(palette()), list);
        heading->setContentsMargins(0, 0, 0, 1);
        m_headings.append(heading);
        lines->addWidget(heading);
        for (const ScriptCoverage::Language& language : section.entries) {
            auto* line = new Line(language, list);
            connect(line, &QAbstractButton::clicked, this, [this, line] {
                // The state the line showed when clicked decides; a row without a bit changes nothing.
                const quint64 bit = bitOf(line->id());
                if (bit == 0)
                    return;
                Filters filters = m_browsing.filters();
                filters.languageBits = line->isOn() ? (filters.languageBits & ~bit) : (filters.languageBits | bit);
                m_browsing.setFilters(filters);
            });
            m_lines.append(line);
            lines->addWidget(line);
        }
        sectionsLayout->addLayout(lines);
    }
    sectionsLayout->addStretch(1);
    scroll->setWidget(list);
    column->addWidget(scroll, 1);

    // Both signals rerun follow. The call below fills the checks and counts before the popover is
    // first shown.
    connect(&m_browsing, &Browsing::filtersChanged, this, &LanguagePicker::follow);
    connect(&m_library, &LibraryState::familiesChanged, this, &LanguagePicker::follow);
    follow();
}

LanguagePicker::Line* LanguagePicker::line(const QString& id) const
{
    // Linear search by id; null when no line has that id.
    for (Line* candidate : m_lines) {
        if (candidate->id() == id)
            return candidate;
    }
    return nullptr;
}

QStringList LanguagePicker::headings() const
{
    QStringList result;
    for (const QLabel* heading : m_headings)
        result.append(heading->text());
    return result;
}

void LanguagePicker::follow()
{
    const quint64 mask = m_browsing.filters().languageBits;
    const LibraryState::LanguageCounts counts = m_library.languageCounts();
    for (Line* line : m_lines) {
        const quint64 bit = bitOf(line->id());
        // A line shows checked only when it has a bit and that bit is in the mask. An id missing
        // from the counts shows 0.
        line->setShown(bit != 0 && (mask & bit) != 0, counts.value(line->id(), 0));
    }
    // The clear button shows only while at least one bit is set.
    m_clear->setVisible(mask != 0);
}
