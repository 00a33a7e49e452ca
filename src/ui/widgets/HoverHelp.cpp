/*
 * Finds or creates the control's single anchor and loads it with translation keys, verbatim texts
 * or segments. Each attach call returns that anchor.
 */
#include "ui/widgets/HoverHelp.h"

#include "ui/widgets/HoverHelpPanel.h"

HoverAnchor* HoverHelp::attach(QWidget* control, const TextKey& title, const TextKey& detail, HoverHelpPanel* panel)
{
    HoverAnchor* anchor = anchorFor(control, panel);
    anchor->setKeys(title, detail);
    return anchor;
}

HoverAnchor* HoverHelp::attachVerbatim(
    QWidget* control, const QString& title, const QString& detail, HoverHelpPanel* panel)
{
    HoverAnchor* anchor = anchorFor(control, panel);
    anchor->setTexts(title, detail);
    return anchor;
}

HoverAnchor* HoverHelp::attachSegments(
    QWidget* control, const QList<HoverAnchor::Segment>& segments, HoverHelpPanel* panel)
{
    HoverAnchor* anchor = anchorFor(control, panel);
    anchor->setSegments(segments);
    return anchor;
}

HoverAnchor* HoverHelp::anchorOf(const QWidget* control)
{
    // Searches only direct children, so an anchor belonging to a nested child control is not taken
    // for this control's.
    return control ? control->findChild<HoverAnchor*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

HoverAnchor* HoverHelp::anchorFor(QWidget* control, HoverHelpPanel* panel)
{
    // Re-attaching keeps the anchor (and a bubble it shows) and only changes its texts.
    if (HoverAnchor* existing = anchorOf(control)) {
        if (existing->usesPanel(panel))
            return existing;
        // An anchor bound to another panel is destroyed, releasing any bubble it owns there, and
        // replaced by one on the requested panel.
        delete existing;
    }
    return new HoverAnchor(control, panel);
}
