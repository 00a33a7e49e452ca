#pragma once

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QStringList>

class HoverAnchor;
class HostApps;
class QAbstractItemView;
class QLineEdit;
class QObject;
class QWidget;
class QWindow;
class WindowCapture;
struct CaptureParts;

// The window capture diagnostics, reached only from the command line: "--capture-fenetre" with its
// options drives the main window and captures it and its hover bubble to PNG and text files
// (ScriptedCapture), "--journal-cible" keeps the target journal (TargetJournal). Without those options
// nothing happens. Nothing is ever shown to the user, and nothing here stops the program.
//
// Windows and views are found the same way by every stage: the main window is the first visible
// top-level window of type Qt::Window in QGuiApplication::topLevelWindows() order; a search walks its
// widget tree from the window itself (the frame of the content), depth first, pre-order over children(),
// widgets only, hidden ones included, without entering child windows. Geometry is Qt's: origin at the
// top left, y downward.
class WindowSnapshot {
public:
    // The raw process arguments, kept by main() before QApplication takes its own options out. Without
    // them the diagnostics read QCoreApplication::arguments().
    static void keepProcessArguments(int argc, const char* const* argv);
    static QStringList processArguments();

    // Starts the target journal and the scripted capture that the process arguments ask for, on the
    // real scheduler: the journal follows the host applications, the capture drives the parts. The main
    // window calls it each time it comes on screen; only the first call of the process reads the options,
    // so showing the window again never starts a second capture.
    static void scheduleIfRequested(HostApps& hostApps, const CaptureParts& parts);

    static QWidget* mainWindow();
    // The widget whose window this is; null for a window without a widget.
    static QWidget* widgetOf(QWindow* window);
    // The platform id of the widget's window, as the window lists give it (the widget's own winId() may
    // name a platform window that was replaced since, as translucent windows are on X11).
    static quint64 windowId(QWidget* window);
    // The visible top-level windows other than the main one, in the application's order.
    static QList<QWindow*> otherWindows(const QWidget* main);
    // The class name without namespace.
    static QString className(const QObject* object);

    // Every widget of the tree, the root first, in walk order.
    static QList<QWidget*> walk(QWidget* root);
    // The first line edit showing this placeholder (canonically equal; a field without one never matches).
    static QLineEdit* textField(const QString& placeholder, QWidget* root);
    // The first item view: the sidebar list of the main window.
    static QAbstractItemView* tableView(QWidget* root);
    // The hover anchors of the tree, in walk order.
    static QList<HoverAnchor*> anchors(QWidget* root);
    // The smallest anchor whose rectangle (mapped to the root) holds the point, its left and top edges
    // included, its right and bottom ones not; of equal areas the first one met.
    static HoverAnchor* anchorAt(QWidget* root, const QPointF& point);
    // The anchor's rectangle in the root's coordinates.
    static QRectF anchorRect(const HoverAnchor* anchor, const QWidget* root);
    // "trace.txt": the anchor count and probe point, at most 40 anchor rectangles, the retained one and
    // whether its hook can be called. No line feed at the end.
    static QString anchorReport(QWidget* root, const QPointF& point);

    // Captures the main window to the PNG file, or writes in its "erreur.txt" why not.
    static void capture(const QString& output, WindowCapture& capture);
    // Captures one window of the program to the PNG file at its device pixel ratio, or writes why not.
    static void capture(QWidget* window, const QString& target, WindowCapture& capture);

    static constexpr int kReportedAnchors = 40;
};
