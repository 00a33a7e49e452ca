/*
 * Draws a host application's icon in a fixed square. refresh asks HostApps for the application's
 * icon; when there is none, it records the fallback symbol as the widget's symbol property.
 * picture builds the pixmap at the device pixel ratio and greys it when dimmed. paintEvent draws
 * that pixmap fitted and centred, at half opacity when dimmed. Mouse events pass through to the
 * row underneath.
 */
#include "ui/host/HostAppIcon.h"

#include "bridge/HostApps.h"
#include "ui/widgets/Styles.h"
#include "ui/widgets/Symbols.h"

#include <QPainter>

#include <cmath>

namespace {

constexpr qreal kSymbolScale = 0.82;
constexpr qreal kDimmedOpacity = 0.5;

QImage desaturated(QImage image)
{
    // Converted to ARGB32 so that every scanline can be read as QRgb values, whatever the source
    // format.
    image = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int grey = qGray(line[x]);
            // Each pixel gets its qGray value in all three channels, and alpha is kept so
            // transparent edges stay transparent.
            line[x] = qRgba(grey, grey, grey, qAlpha(line[x]));
        }
    }
    return image;
}

} // namespace

HostAppIcon::HostAppIcon(HostApps& hosts, HostApp host, int size, QWidget* parent)
    : QWidget(parent)
    , m_hosts(hosts)
    , m_host(host)
    , m_size(size)
{
    setObjectName(QStringLiteral("hostAppIcon"));
    setFixedSize(size, size);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    refresh();
}

void HostAppIcon::refresh()
{
    const std::optional<QIcon> icon = m_hosts.appIcon(m_host);
    m_icon = icon ? *icon : QIcon();
    // A null QVariant clears the property once a real icon is found.
    setProperty(Symbols::kProperty, m_icon.isNull() ? QVariant(fallbackSymbol(m_host)) : QVariant());
    update();
}

QString HostAppIcon::fallbackSymbol(HostApp host)
{
    // DaVinci Resolve breaks out to the shared return and gets the same symbol as any value not
    // listed.
    switch (host.value()) {
    case HostApp::photoshop:
        return QStringLiteral("photo");
    case HostApp::illustrator:
        return QStringLiteral("compass.drawing");
    case HostApp::indesign:
        return QStringLiteral("newspaper");
    case HostApp::afterEffects:
        return QStringLiteral("wand.and.stars");
    case HostApp::davinciResolve:
        break;
    }
    return QStringLiteral("movieclapper");
}

void HostAppIcon::setDimmed(bool dimmed)
{
    // An unchanged state causes no repaint.
    if (dimmed == m_dimmed)
        return;
    m_dimmed = dimmed;
    update();
}

QPixmap HostAppIcon::picture() const
{
    const qreal ratio = devicePixelRatioF();
    QPixmap pixmap;
    if (!m_icon.isNull())
        pixmap = m_icon.pixmap(QSize(m_size, m_size), ratio);
    else
        pixmap = Symbols::pixmap(fallbackSymbol(m_host), static_cast<int>(std::lround(m_size * kSymbolScale)),
            Styles::secondaryLabel(palette()), ratio);
    if (m_dimmed && !pixmap.isNull()) {
        QPixmap grey = QPixmap::fromImage(desaturated(pixmap.toImage()));
        // The ratio is set again on the grey copy, so paintEvent sizes it exactly like the
        // coloured pixmap.
        grey.setDevicePixelRatio(pixmap.devicePixelRatio());
        return grey;
    }
    return pixmap;
}

void HostAppIcon::paintEvent(QPaintEvent*)
{
    const QPixmap pixmap = picture();
    if (pixmap.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (m_dimmed)
        painter.setOpacity(kDimmedOpacity);
    // Scaled to fit the square, aspect kept, centred.
    QSizeF shown = pixmap.deviceIndependentSize();
    shown.scale(QSizeF(m_size, m_size), Qt::KeepAspectRatio);
    // Example: a 13 × 13 symbol in a 16 × 16 widget is drawn at (1.5, 1.5).
    const QRectF target(QPointF((width() - shown.width()) / 2, (height() - shown.height()) / 2), shown);
    painter.drawPixmap(target, pixmap, QRectF(pixmap.rect()));
}
