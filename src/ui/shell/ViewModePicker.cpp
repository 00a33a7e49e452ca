/*
 * Builds one checkable tool button per entry of Browsing::allViewModes, and each button's id in
 * the QButtonGroup equals the mode's index in that list. A click maps the id back to a mode and
 * sets it on Browsing. viewModeChanged maps the current mode back to an index and checks that
 * segment, so both directions rely on allViewModes keeping one order.
 */
#include "ui/shell/ViewModePicker.h"
#include "app/Browsing.h"

#include "ui/widgets/HoverHelp.h"
#include "ui/widgets/Styles.h"
#include "ui/widgets/Symbols.h"

#include <QButtonGroup>
#include <QEvent>
#include <QHBoxLayout>
#include <QToolButton>

QList<Browsing::ViewMode> ViewModePicker::modesFor(const SidebarSelection& selection)
{
    // The duplicates view offers no modes; every other kind offers the full list.
    if (selection.kind() == SidebarSelection::Kind::duplicates)
        return {};
    return Browsing::allViewModes();
}

QString ViewModePicker::symbol(Browsing::ViewMode mode)
{
    switch (mode) {
    case Browsing::ViewMode::grid:
        return QStringLiteral("square.grid.2x2");
    case Browsing::ViewMode::list:
        return QStringLiteral("list.bullet");
    case Browsing::ViewMode::waterfall:
        return QStringLiteral("arrow.up.and.down.text.horizontal");
    case Browsing::ViewMode::compare:
        // compare and any value outside the cases fall through to the split symbol.
        break;
    }
    return QStringLiteral("rectangle.split.1x2");
}

ViewModePicker::ViewModePicker(Browsing& browsing, QWidget* parent)
    : QWidget(parent)
    , m_browsing(browsing)
    , m_group(new QButtonGroup(this))
{
    setObjectName(QStringLiteral("ViewModePicker"));
    setAccessibleName(tr("Affichage"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // No gaps: the hover bubbles split the control into equal slices.
    layout->setSpacing(0);

    QList<HoverAnchor::Segment> help;
    const QList<Browsing::ViewMode> modes = Browsing::allViewModes();
    for (int i = 0; i < modes.size(); ++i) {
        const Browsing::ViewMode mode = modes.at(i);
        auto* segment = new QToolButton(this);
        segment->setCheckable(true);
        segment->setAutoRaise(true);
        segment->setFixedWidth(kSegmentWidth);
        segment->setAccessibleName(Browsing::label(mode));
        segment->setToolButtonStyle(Qt::ToolButtonIconOnly);
        // The id is the list index, the only link the click handler has back to the mode.
        m_group->addButton(segment, i);
        m_segments.append(segment);
        layout->addWidget(segment);
        help.append({ Browsing::label(mode), Browsing::helpText(mode) });
    }
    HoverHelp::attachSegments(this, help);
    drawSymbols();

    connect(m_group, &QButtonGroup::idClicked, this, [this](int id) {
        const QList<Browsing::ViewMode> allModes = Browsing::allViewModes();
        if (id >= 0 && id < allModes.size())
            m_browsing.setViewMode(allModes.at(id));
    });
    connect(&m_browsing, &Browsing::viewModeChanged, this, &ViewModePicker::followViewMode);
    followViewMode();
}

void ViewModePicker::followViewMode()
{
    // indexOf gives -1 for a mode not in the list, and then no segment changes; checking one
    // segment of the exclusive group unchecks the others.
    const int index = static_cast<int>(Browsing::allViewModes().indexOf(m_browsing.viewMode()));
    if (index >= 0 && index < m_segments.size())
        m_segments.at(index)->setChecked(true);
}

void ViewModePicker::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The symbols are tinted with the palette's label colour, so a palette change redraws them.
    if (event->type() == QEvent::PaletteChange)
        drawSymbols();
}

void ViewModePicker::drawSymbols()
{
    const QList<Browsing::ViewMode> modes = Browsing::allViewModes();
    for (int i = 0; i < m_segments.size() && i < modes.size(); ++i)
        Symbols::setSymbol(m_segments.at(i), symbol(modes.at(i)), kSymbolSize, Styles::primaryLabel(palette()));
}
