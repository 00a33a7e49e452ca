/*
 * Drives the running main window for UI captures: it resizes the window, focuses a text field or
 * the sidebar list, posts arrow key presses and starts hovers. A hover (UiHover) fixes a point
 * counted from the window frame's corner. It then moves the pointer there, probes the hover anchor
 * under it and captures any bubble window, writing what it finds as side files beside the output.
 * A single shared WindowCapture serves every hover for listing and grabbing windows.
 */
#include "ui/diagnostics/UiCaptureDriver.h"

#include "diagnostics/DiagnosticText.h"
#include "diagnostics/SideFiles.h"
#include "ui/diagnostics/WindowCapture.h"
#include "ui/diagnostics/WindowSnapshot.h"
#include "ui/widgets/HoverAnchor.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QBuffer>
#include <QCursor>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace {

// Coordinates from the command line may be anything finite; Qt's integer geometry is not.
int pixel(double value)
{
    constexpr double kLimit = QWIDGETSIZE_MAX;
    // Example: 1e12 clamps to QWIDGETSIZE_MAX and -3.6 rounds to -4. Clamping first keeps lround's
    // result within int.
    return int(std::lround(std::clamp(value, -kLimit, kLimit)));
}

void activate(QWidget* window)
{
    window->raise();
    window->activateWindow();
}

class UiHover final : public CaptureDriver::Hover {
public:
    UiHover(QWidget* main, const QPointF& point, const QString& output, std::shared_ptr<WindowCapture> capture)
        : m_main(main)
        , m_output(output)
        , m_capture(std::move(capture))
    {
        // The point counts from the frame's corner; the window's own coordinates start inside the frame.
        const QRect frame = main->frameGeometry();
        // Example: frame at (100,50) and window at (108,78) give an inset of (8,28). Point (20,40)
        // is then (12,12) in the window and (120,90) on screen.
        const QPoint inset = main->geometry().topLeft() - frame.topLeft();
        m_windowPoint = point - QPointF(inset);
        m_screenPoint = QPointF(frame.topLeft()) + point;
    }

    void movePointer(double offset) override
    {
        // m_main is a QPointer, so it becomes null once the main window is destroyed; this method
        // then does nothing.
        if (!m_main)
            return;
        const QPointF global = m_screenPoint + QPointF(offset, 0);
        const QPoint rounded(pixel(global.x()), pixel(global.y()));
        // The system pointer moves, and a move event is also posted to the window, relative to its
        // geometry. An offset of 5 shifts both 5 px to the right.
        QCursor::setPos(rounded);
        QWindow* handle = m_main->windowHandle();
        if (!handle)
            return;
        const QPointF local = global - QPointF(m_main->geometry().topLeft());
        QCoreApplication::postEvent(handle,
            new QMouseEvent(QEvent::MouseMove, local, local, global, Qt::NoButton, Qt::NoButton, Qt::NoModifier));
    }

    void probe() override
    {
        if (!m_main)
            return;
        QWidget* root = m_main;
        // The anchor report is written before any simulated hover, so trace.txt shows the anchors
        // as they stood before it.
        SideFiles::writeSideText(
            m_output, QStringLiteral("trace.txt"), WindowSnapshot::anchorReport(root, m_windowPoint));
        HoverAnchor* anchor = WindowSnapshot::anchorAt(root, m_windowPoint);
        // An anchor that cannot simulate a hover only gets the report.
        if (anchor && anchor->canSimulateHover())
            anchor->simulateHover(QPointF(anchor->mapFrom(root, m_windowPoint)));
    }

    void captureBubble() override
    {
        QStringList lines;
        const QList<QWindow*> others = WindowSnapshot::otherWindows(m_main);
        for (QWindow* window : others) {
            QWidget* widget = WindowSnapshot::widgetOf(window);
            // Each line names the widget's class when the window has a widget, and the QWindow's
            // class otherwise.
            lines.append(WindowSnapshot::className(widget ? static_cast<QObject*>(widget) : window) + QLatin1Char(' ')
                + DiagnosticText::rect(window->frameGeometry()));
        }
        QString listing = lines.join(QLatin1Char('\n'));

        const WindowCapture::Listing listed = m_capture->windows();
        // A listing error skips both the capture section and the enlarged grab of the small
        // window.
        if (!listed.error) {
            QStringList captureLines;
            for (const WindowCapture::Window& window : listed.windows) {
                captureLines.append(QString::number(window.id) + QStringLiteral(" couche=")
                    + QString::number(window.layer) + QLatin1Char(' ') + DiagnosticText::rect(window.frame)
                    + QLatin1Char(' ') + window.title);
            }
            listing += QStringLiteral("\n-- ScreenCaptureKit :\n") + captureLines.join(QLatin1Char('\n'));
            captureSmallWindow(listed.windows);
        }
        SideFiles::writeSideText(m_output, QStringLiteral("bulle.txt"),
            listing.isEmpty() ? QStringLiteral("aucune autre fenetre visible (pas de bulle)") : listing);

        QWidget* bubble = nullptr;
        // The bubble is the first other window whose widget is a tool tip or tool window, or whose
        // class name contains "ToolTip".
        for (QWindow* window : others) {
            QWidget* widget = WindowSnapshot::widgetOf(window);
            if (!widget)
                continue;
            if (widget->windowType() == Qt::ToolTip || widget->windowType() == Qt::Tool
                || WindowSnapshot::className(widget).contains(QLatin1String("ToolTip"))) {
                bubble = widget;
                break;
            }
        }
        if (!bubble)
            return;
        const QRect bubbleFrame = bubble->frameGeometry();
        WindowSnapshot::capture(bubble, SideFiles::path(m_output, QStringLiteral("bulle.png")), *m_capture);
        const QRect mainFrame = m_main ? m_main->frameGeometry() : QRect();
        SideFiles::writeSideText(m_output, QStringLiteral("position.txt"),
            QStringLiteral("bulle a ") + DiagnosticText::rect(bubbleFrame) + QStringLiteral(", fenetre a ")
                + DiagnosticText::rect(mainFrame));
    }

private:
    // The first small window above the normal layer (the bubble, as a rule), drawn at twice its size.
    void captureSmallWindow(const QList<WindowCapture::Window>& windows)
    {
        const auto small = std::find_if(windows.cbegin(), windows.cend(), [](const WindowCapture::Window& window) {
            // The window must be above the normal layer, lower than the maximum height and wider
            // than the minimum width; the first match in listing order wins.
            return window.layer > WindowCapture::kNormalLayer
                && window.frame.height() < UiCaptureDriver::kSmallWindowMaximumHeight
                && window.frame.width() > UiCaptureDriver::kSmallWindowMinimumWidth;
        });
        if (small == windows.cend())
            return;
        const WindowCapture::Image grabbed = m_capture->grab(*small, UiCaptureDriver::kSmallWindowScale);
        if (grabbed.error)
            return;
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        // Written only when PNG encoding succeeds and yields bytes.
        if (grabbed.image.save(&buffer, "PNG") && !png.isEmpty())
            SideFiles::writeData(SideFiles::path(m_output, QStringLiteral("bulle-sck.png")), png);
    }

    QPointer<QWidget> m_main;
    QString m_output;
    std::shared_ptr<WindowCapture> m_capture;
    QPointF m_windowPoint;
    QPointF m_screenPoint;
};

} // namespace

UiCaptureDriver::UiCaptureDriver(std::shared_ptr<WindowCapture> capture)
    : m_capture(std::move(capture))
{
}

void UiCaptureDriver::setWindowWidth(double width)
{
    QWidget* main = WindowSnapshot::mainWindow();
    if (!main)
        return;
    // The frame takes the width; the window's own width is what is left inside the frame.
    const int decoration = main->frameGeometry().width() - main->width();
    // Example: a frame 1010 wide around a 1000 px window, asked for 800, makes the window 790 so
    // the frame is 800. The result is clamped to 1..kMaximumWidth.
    main->resize(std::clamp(pixel(width) - decoration, 1, kMaximumWidth), main->height());
    main->update();
}

bool UiCaptureDriver::focusField(const QString& placeholder)
{
    QWidget* main = WindowSnapshot::mainWindow();
    QLineEdit* field = main ? WindowSnapshot::textField(placeholder, main) : nullptr;
    if (!field)
        return false;
    activate(main);
    field->setFocus(Qt::OtherFocusReason);
    return true;
}

bool UiCaptureDriver::bringMainWindowForward()
{
    QWidget* main = WindowSnapshot::mainWindow();
    if (!main)
        return false;
    activate(main);
    return true;
}

CaptureDriver::SidebarFocus UiCaptureDriver::focusSidebar()
{
    QWidget* main = WindowSnapshot::mainWindow();
    QAbstractItemView* list = main ? WindowSnapshot::tableView(main) : nullptr;
    if (!list)
        return SidebarFocus::missing;
    activate(main);
    list->setFocus(Qt::OtherFocusReason);
    // Reports taken only when focus actually reached the list.
    return main->focusWidget() == list ? SidebarFocus::taken : SidebarFocus::refused;
}

void UiCaptureDriver::pressDownArrow()
{
    QWidget* main = WindowSnapshot::mainWindow();
    if (!main)
        return;
    // Keys go to the focused widget, or to the main window itself when nothing in it has focus.
    // Press and release are both queued, in that order.
    QWidget* target = main->focusWidget() ? main->focusWidget() : main;
    // The arrow keys carry the keypad flag, as a keyboard's own arrows do on many platforms.
    QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyPress, Qt::Key_Down, Qt::KeypadModifier));
    QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyRelease, Qt::Key_Down, Qt::KeypadModifier));
}

std::unique_ptr<CaptureDriver::Hover> UiCaptureDriver::beginHover(const QPointF& point, const QString& output)
{
    QWidget* main = WindowSnapshot::mainWindow();
    if (!main)
        return nullptr;
    // No hover is started when neither the window nor the application has a screen.
    if (!main->screen() && !QGuiApplication::primaryScreen())
        return nullptr;
    activate(main);
    return std::make_unique<UiHover>(main, point, output, m_capture);
}

void UiCaptureDriver::captureMainWindow(const QString& output)
{
    WindowSnapshot::capture(output, *m_capture);
}
