#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>
#include <QStringList>

class QAbstractButton;
class QLabel;

// Interface symbols are named by their design names ("doc.on.doc", "checkmark"). One table maps each
// name to freedesktop theme icons, tried in order, with a bundled SVG (":/symbols/<name>.svg") as the
// last resort, so a symbol draws even on a desktop without an icon theme. Widgets showing a symbol
// keep its name in their "symbol" property.
namespace Symbols {

inline constexpr auto kProperty = "symbol";

// The theme icon names tried for a symbol; empty for a name the table does not know, or one that only
// the bundled image draws.
QStringList themeNames(const QString& symbol);
QString fallbackPath(const QString& symbol);
bool isKnown(const QString& symbol);

// The first theme icon that exists, else the bundled one; a null icon for an unknown name.
QIcon icon(const QString& symbol);
// The symbol drawn at a logical size; with a valid tint every opaque pixel takes the tint colour.
QPixmap pixmap(const QString& symbol, int logicalSize, const QColor& tint = {}, qreal devicePixelRatio = 1.0);

// Shows a symbol on a button or label and records its name in the widget's "symbol" property.
void setSymbol(QAbstractButton* button, const QString& symbol, int logicalSize, const QColor& tint = {});
void setSymbol(QLabel* label, const QString& symbol, int logicalSize, const QColor& tint = {});

} // namespace Symbols
