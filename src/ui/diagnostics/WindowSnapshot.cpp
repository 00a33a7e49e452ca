/*
 * Implements the window lookup and widget searches that every diagnostic stage shares, plus the
 * one-time start of the journal and the scripted capture. keepProcessArguments stores argv in a
 * function-local static that processArguments prefers over Qt's own list. scheduleIfRequested
 * parses that list once per process and hands the options to TargetJournal and to ScriptedCapture,
 * the latter with a UiCaptureDriver over a QtWindowCapture. textField, tableView and anchors all
 * iterate walk(), so they see widgets in the same order. anchorAt and anchorReport map each
 * anchor's rectangle into the root's coordinates before testing or printing it.
 */
#include "ui/diagnostics/WindowSnapshot.h"

#include "bridge/HostApps.h"
#include "diagnostics/CaptureOptions.h"
#include "diagnostics/CaptureParts.h"
#include "diagnostics/DiagnosticText.h"
#include "diagnostics/ScriptedCapture.h"
#include "diagnostics/TargetJournal.h"
#include "platform/Scheduler.h"
#include "platform/Text.h"
#include "ui/diagnostics/QtWindowCapture.h"
#include "ui/diagnostics/UiCaptureDriver.h"
#include "ui/widgets/HoverAnchor.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <optional>

namespace {

// The process arguments as main() received them; kept once, before the event loop starts.
std::optional<QStringList>& keptArguments()
{
    // Empty until keepProcessArguments runs, so processArguments can tell a list never kept from a
    // kept one.
    static std::optional<QStringList> arguments;
    return arguments;
}

} // namespace

void WindowSnapshot::keepProcessArguments(int argc, const char* const* argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    keptArguments() = arguments;
}

QStringList WindowSnapshot::processArguments()
{
    // A kept list wins even when it holds nothing; only a process whose main() never kept its
    // arguments falls back to Qt's list, which no longer holds the options QApplication took out.
    return keptArguments().value_or(QCoreApplication::arguments());
}

void WindowSnapshot::scheduleIfRequested(HostApps& hostApps, const CaptureParts& parts)
{
    // Set before any parsing, so a first call whose arguments ask for nothing still uses up the
    // process's one chance.
    static bool requested = false;
    if (requested)
        return;
    requested = true;

    const QStringList arguments = processArguments();
    const QString currentFolder = QDir::currentPath();
    // The journal and the capture are independent: either, both or neither start, each parsed from
    // the same arguments and current folder.
    if (const std::optional<QString> journal = TargetJournal::requestedPath(arguments, currentFolder)) {
        TargetJournal::start(
            *journal, QPointer<HostApps>(&hostApps), realScheduler(), QGuiApplication::applicationDisplayName());
    }
    if (std::optional<CaptureOptions> options = CaptureOptions::parse(arguments, currentFolder)) {
        ScriptedCapture::run(std::move(*options), parts, realScheduler(),
            std::make_shared<UiCaptureDriver>(std::make_shared<QtWindowCapture>()));
    }
}

QWidget* WindowSnapshot::widgetOf(QWindow* window)
{
    if (!window)
        return nullptr;
    // A linear scan over the top-level widgets; a QWindow that belongs to no widget matches none
    // and gives null.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->windowHandle() == window)
            return widget;
    }
    return nullptr;
}

quint64 WindowSnapshot::windowId(QWidget* window)
{
    QWindow* handle = window->windowHandle();
    // The QWindow's id is used once its platform window exists (handle() non-null), so a replaced
    // native window is followed; before that, the widget's own winId() is used.
    return quint64(handle && handle->handle() ? handle->winId() : window->winId());
}

QWidget* WindowSnapshot::mainWindow()
{
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        // Dialogs, tooltips and pop-ups have other types and are skipped, as is a visible
        // Qt::Window with no widget; the scan then goes on to the next window.
        if (window->isVisible() && window->type() == Qt::Window) {
            if (QWidget* widget = widgetOf(window))
                return widget;
        }
    }
    return nullptr;
}

QList<QWindow*> WindowSnapshot::otherWindows(const QWidget* main)
{
    QList<QWindow*> result;
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        // With a null main, every visible top-level window is returned; hidden ones never are.
        if (window->isVisible() && !(main && main->windowHandle() == window))
            result.append(window);
    }
    return result;
}

QString WindowSnapshot::className(const QObject* object)
{
    const QString name = QString::fromLatin1(object->metaObject()->className());
    const qsizetype separator = name.lastIndexOf(QLatin1String("::"));
    // For "ui::HoverAnchor" the last "::" is at index 2, so mid(4) gives "HoverAnchor"; a name
    // without "::" comes back whole.
    return separator < 0 ? name : name.mid(separator + 2);
}

QList<QWidget*> WindowSnapshot::walk(QWidget* root)
{
    QList<QWidget*> result;
    if (!root)
        return result;
    // An explicit stack, children pushed in reverse so the first child comes out first.
    QList<QWidget*> pending { root };
    while (!pending.isEmpty()) {
        // takeLast pops from the end: with root children A then B pushed as B, A, the next pop is
        // A, and A's own children come out before B, which gives pre-order.
        QWidget* widget = pending.takeLast();
        result.append(widget);
        const QObjectList& children = widget->children();
        for (auto it = children.crbegin(); it != children.crend(); ++it) {
            // Layouts, timers and other non-widget children are skipped; child windows such as
            // parented dialogs are neither listed nor entered.
            if (!(*it)->isWidgetType())
                continue;
            auto* child = static_cast<QWidget*>(*it);
            if (!child->isWindow())
                pending.append(child);
        }
    }
    return result;
}

QLineEdit* WindowSnapshot::textField(const QString& placeholder, QWidget* root)
{
    for (QWidget* widget : walk(root)) {
        auto* field = qobject_cast<QLineEdit*>(widget);
        // The null test keeps a field that never had a placeholder set out of the comparison.
        if (field && !field->placeholderText().isNull()
            && Text::canonicallyEqual(field->placeholderText(), placeholder))
            return field;
    }
    return nullptr;
}

QAbstractItemView* WindowSnapshot::tableView(QWidget* root)
{
    for (QWidget* widget : walk(root)) {
        if (auto* view = qobject_cast<QAbstractItemView*>(widget))
            return view;
    }
    return nullptr;
}

QList<HoverAnchor*> WindowSnapshot::anchors(QWidget* root)
{
    QList<HoverAnchor*> result;
    for (QWidget* widget : walk(root)) {
        if (auto* anchor = qobject_cast<HoverAnchor*>(widget))
            result.append(anchor);
    }
    return result;
}

QRectF WindowSnapshot::anchorRect(const HoverAnchor* anchor, const QWidget* root)
{
    const QRect rect = anchor->rect();
    // Only the top-left corner is mapped; the size is carried over, since widget-to-widget mapping
    // is a translation.
    return QRectF(QPointF(anchor->mapTo(root, rect.topLeft())), QSizeF(rect.size()));
}

HoverAnchor* WindowSnapshot::anchorAt(QWidget* root, const QPointF& point)
{
    HoverAnchor* retained = nullptr;
    qreal retainedArea = 0;
    for (HoverAnchor* anchor : anchors(root)) {
        const QRectF rect = anchorRect(anchor, root);
        // Half-open test: for left 10 and width 20, x = 10 is inside and x = 30 is not, so two
        // anchors that touch never both hold one point.
        const bool contains = point.x() >= rect.left() && point.x() < rect.left() + rect.width()
            && point.y() >= rect.top() && point.y() < rect.top() + rect.height();
        if (!contains)
            continue;
        const qreal area = qreal(anchor->width()) * anchor->height();
        // Strict comparison keeps the earlier anchor on equal areas; a nested anchor, being
        // smaller, wins over the one around it.
        if (!retained || area < retainedArea) {
            retained = anchor;
            retainedArea = area;
        }
    }
    return retained;
}

QString WindowSnapshot::anchorReport(QWidget* root, const QPointF& point)
{
    HoverAnchor* retained = anchorAt(root, point);
    const QList<HoverAnchor*> all = anchors(root);
    QStringList rects;
    // Only the first 40 rectangles are listed, but the count covers all: 55 anchors print
    // "ancres=55" and 40 lines.
    for (qsizetype i = 0; i < std::min<qsizetype>(all.size(), kReportedAnchors); ++i)
        rects.append(QStringLiteral("  ") + DiagnosticText::rect(anchorRect(all.at(i), root)));
    // With no anchors the rectangle block is empty, so an empty line sits between the first line
    // and "retenue=aucune crochet=false".
    return QStringLiteral("ancres=") + QString::number(all.size()) + QStringLiteral(" point=")
        + DiagnosticText::point(point) + QLatin1Char('\n') + rects.join(QLatin1Char('\n'))
        + QStringLiteral("\nretenue=")
        + (retained ? DiagnosticText::rect(anchorRect(retained, root)) : QStringLiteral("aucune"))
        + QStringLiteral(" crochet=")
        + (retained && retained->canSimulateHover() ? QStringLiteral("true") : QStringLiteral("false"));
}
