#pragma once

#include "ui/widgets/HoverAnchor.h"
#include "ui/widgets/TextKey.h"

#include <QList>
#include <QString>

class HoverHelpPanel;
class QWidget;

// Attaches the program's delayed help bubble to a control (in place of the platform's tooltips).
// Attaching again to the same control replaces its help. A null panel means HoverHelpPanel::shared().
class HoverHelp {
public:
    // Title and detail are translation keys, looked up when shown. A null detail key shows the title alone.
    static HoverAnchor* attach(
        QWidget* control, const TextKey& title, const TextKey& detail = {}, HoverHelpPanel* panel = nullptr);
    // Title and detail shown as given (callers translate first when they want translation).
    static HoverAnchor* attachVerbatim(
        QWidget* control, const QString& title, const QString& detail = {}, HoverHelpPanel* panel = nullptr);
    // One bubble per equal-width segment of a segmented control, texts shown as given.
    static HoverAnchor* attachSegments(
        QWidget* control, const QList<HoverAnchor::Segment>& segments, HoverHelpPanel* panel = nullptr);

    // The control's own anchor, if it has help.
    static HoverAnchor* anchorOf(const QWidget* control);

private:
    static HoverAnchor* anchorFor(QWidget* control, HoverHelpPanel* panel);
};
