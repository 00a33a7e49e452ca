#include "ui/widgets/Symbols.h"

#include <QAbstractButton>
#include <QFile>
#include <QLabel>
#include <QPainter>
#include <QPixmapCache>

namespace {

struct Entry {
    const char* symbol;
    QStringList themeNames;
};

const QList<Entry>& table()
{
    static const QList<Entry> entries = {
        { "arrow.up.and.down.text.horizontal",
            { "format-line-spacing-symbolic", "format-justify-left-symbolic", "format-justify-left" } },
        { "checkmark", { "object-select-symbolic", "object-select" } },
        { "checkmark.circle.fill", { "emblem-ok-symbolic", "emblem-default-symbolic", "emblem-default" } },
        { "doc.on.doc", { "edit-copy-symbolic", "edit-copy" } },
        { "exclamationmark.triangle.fill", { "dialog-warning-symbolic", "dialog-warning" } },
        { "text.badge.plus", { "insert-text-symbolic", "insert-text" } },
        { "textformat", { "preferences-desktop-font-symbolic", "preferences-desktop-font" } },
        // The sidebar. Symbols without a close counterpart in the freedesktop themes always draw their own.
        { "a.square", {} },
        { "books.vertical", { "accessories-dictionary-symbolic", "accessories-dictionary" } },
        { "character", {} },
        { "character.book.closed", {} },
        { "chevron.left.forwardslash.chevron.right", {} },
        { "clock", { "document-open-recent-symbolic", "document-open-recent" } },
        { "folder", { "folder-symbolic", "folder" } },
        { "g.square", {} },
        { "gearshape.2", { "emblem-system-symbolic", "emblem-system" } },
        { "paintpalette", { "applications-graphics-symbolic", "applications-graphics" } },
        { "plus", { "list-add-symbolic", "list-add" } },
        { "questionmark.folder", {} },
        { "rectangle.stack", {} },
        { "signature", {} },
        { "slider.horizontal.3", {} },
        { "sparkles", {} },
        { "square.text.square", {} },
        // The outlined star: "starred" draws the filled one, which is "star.fill".
        { "star", { "non-starred-symbolic", "non-starred" } },
        { "tag", { "tag-symbolic", "tag" } },
        { "tray.full", {} },
        // The main window and its toolbar.
        { "exclamationmark.triangle", { "dialog-warning-symbolic", "dialog-warning" } },
        { "list.bullet", { "view-list-bullet-symbolic", "view-list-symbolic", "view-list-details" } },
        { "magnifyingglass", { "edit-find-symbolic", "system-search-symbolic", "edit-find" } },
        { "moon", { "weather-clear-night-symbolic", "weather-clear-night" } },
        { "rectangle.split.1x2", { "view-dual-symbolic", "view-split-top-bottom" } },
        { "shuffle", { "media-playlist-shuffle-symbolic", "media-playlist-shuffle" } },
        { "shuffle.circle.fill", { "media-playlist-shuffle-symbolic", "media-playlist-shuffle" } },
        { "sidebar.right", { "sidebar-show-right-symbolic", "view-right-pane-symbolic" } },
        { "square.grid.2x2", { "view-grid-symbolic", "view-app-grid-symbolic", "view-grid" } },
        { "sun.max", { "weather-clear-symbolic", "weather-clear" } },
        { "text.viewfinder", { "zoom-select-symbolic", "zoom-select" } },
        { "textformat.size.larger", { "format-font-size-more-symbolic", "format-font-size-more" } },
        { "textformat.size.smaller", { "format-font-size-less-symbolic", "format-font-size-less" } },
        { "xmark.circle.fill", { "edit-clear-symbolic", "edit-clear" } },
        // Family rows, the tag editor and the compare view. No theme draws a filled split rectangle, so the
        // filled variant always takes the bundled image and stays distinct from the outlined one.
        { "chevron.right", { "go-next-symbolic", "pan-end-symbolic", "go-next" } },
        { "rectangle.split.1x2.fill", {} },
        { "rectangle.split.2x1", { "view-dual-symbolic", "view-split-left-right" } },
        { "star.fill", { "starred-symbolic", "starred" } },
        { "xmark", { "window-close-symbolic", "window-close" } },
        // The inspector column.
        { "checkmark.seal", { "security-high-symbolic", "security-high" } },
        { "hand.tap", { "input-touchscreen-symbolic", "input-touchscreen" } },
        { "square.grid.3x3", { "view-app-grid-symbolic", "view-grid-symbolic", "view-grid" } },
        // The library manager sheet.
        { "arrow.right.doc.on.clipboard", { "document-send-symbolic", "document-send" } },
        { "arrow.uturn.backward", { "edit-undo-symbolic", "edit-undo" } },
        { "checkmark.shield", { "security-high-symbolic", "security-high" } },
        { "info.circle", { "dialog-information-symbolic", "dialog-information" } },
        // The filter bar and its popovers. The check boxes always draw their own, so that both states
        // come from one set of images.
        { "globe", { "globe-symbolic", "applications-internet-symbolic", "applications-internet" } },
        { "line.3.horizontal.decrease.circle", { "view-filter-symbolic", "view-filter" } },
        { "checkmark.square.fill", {} },
        { "square", {} },
        // The apply panel and the host icons' stand-ins, drawn the same on every desktop.
        { "arrow.right.circle.fill", {} },
        { "exclamationmark.circle.fill", {} },
        { "photo", {} },
        { "compass.drawing", {} },
        { "newspaper", {} },
        { "wand.and.stars", {} },
        { "movieclapper", {} },
        // The OpenType panel's radio rows, drawn from the bundled images like the check boxes.
        { "largecircle.fill.circle", {} },
        { "circle", {} },
        // The Adobe Fonts pane.
        { "arrow.up.right.square", { "external-link-symbolic", "send-to-symbolic" } },
        { "icloud.slash", { "network-offline-symbolic", "network-offline" } },
        // The duplicates pane. No theme draws these three as designed, so they take the bundled images.
        { "clock.arrow.circlepath", {} },
        { "doc.on.doc.fill", {} },
        { "xmark.octagon", {} },
        // The identify sheet.
        { "checkmark.circle", {} },
        { "exclamationmark.circle", {} },
        { "photo.badge.arrow.down", { "insert-image-symbolic", "insert-image" } },
        // The Settings window's tabs.
        { "gearshape", { "preferences-system-symbolic", "preferences-system" } },
        { "app.connected.to.app.below.fill", {} },
        // The Google Fonts pane.
        { "arrow.clockwise", { "view-refresh-symbolic", "view-refresh" } },
        { "checkmark.circle", { "object-select-symbolic", "emblem-ok-symbolic" } },
        { "wifi.exclamationmark",
            { "network-wireless-offline-symbolic", "network-offline-symbolic", "network-offline" } },
    };
    return entries;
}

const Entry* find(const QString& symbol)
{
    for (const Entry& entry : table()) {
        if (symbol == QLatin1String(entry.symbol))
            return &entry;
    }
    return nullptr;
}

} // namespace

namespace Symbols {

QStringList themeNames(const QString& symbol)
{
    const Entry* entry = find(symbol);
    return entry ? entry->themeNames : QStringList();
}

QString fallbackPath(const QString& symbol)
{
    return QStringLiteral(":/symbols/") + symbol + QStringLiteral(".svg");
}

bool isKnown(const QString& symbol)
{
    return find(symbol) != nullptr;
}

QIcon icon(const QString& symbol)
{
    const Entry* entry = find(symbol);
    if (!entry)
        return {};
    for (const QString& name : entry->themeNames) {
        if (QIcon::hasThemeIcon(name))
            return QIcon::fromTheme(name);
    }
    const QString path = fallbackPath(symbol);
    return QFile::exists(path) ? QIcon(path) : QIcon();
}

QPixmap pixmap(const QString& symbol, int logicalSize, const QColor& tint, qreal devicePixelRatio)
{
    // Every card and row of the browser draws the same few symbols: each look is drawn once (finding a
    // theme icon and rasterising it costs far more than the lookup) and then shared.
    const QString key
        = QStringLiteral("Symbols:%1:%2:%3:%4:%5")
              .arg(symbol, QString::number(logicalSize), QString::number(devicePixelRatio),
                  tint.isValid() ? QString::number(quint64(tint.rgba64()), 16) : QString(), QIcon::themeName());
    QPixmap result;
    if (QPixmapCache::find(key, &result))
        return result;
    const QIcon source = icon(symbol);
    if (source.isNull() || logicalSize <= 0)
        return {};
    result = source.pixmap(QSize(logicalSize, logicalSize), devicePixelRatio);
    if (!result.isNull() && tint.isValid()) {
        // Theme icons come in the theme's own colours; the design draws symbols in one colour.
        QPainter painter(&result);
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(QRect(QPoint(0, 0), result.size()), tint);
    }
    QPixmapCache::insert(key, result);
    return result;
}

void setSymbol(QAbstractButton* button, const QString& symbol, int logicalSize, const QColor& tint)
{
    button->setProperty(kProperty, symbol);
    button->setIconSize(QSize(logicalSize, logicalSize));
    button->setIcon(QIcon(pixmap(symbol, logicalSize, tint, button->devicePixelRatioF())));
}

void setSymbol(QLabel* label, const QString& symbol, int logicalSize, const QColor& tint)
{
    label->setProperty(kProperty, symbol);
    label->setPixmap(pixmap(symbol, logicalSize, tint, label->devicePixelRatioF()));
}

} // namespace Symbols
