#pragma once

#include "ui/widgets/Styles.h"

#include <QLabel>
#include <QStringList>
#include <QWidget>

// The visible labels under a widget whose text reads under 4.5:1 on one of the backgrounds text is drawn
// on, each as "text (colour)": empty when every text that shows can be read.
inline QStringList unreadableTexts(const QWidget& root)
{
    QStringList found;
    for (const QLabel* label : root.findChildren<QLabel*>()) {
        if (!label->isVisibleTo(&root) || label->text().trimmed().isEmpty())
            continue;
        const QColor colour = label->palette().color(QPalette::WindowText);
        for (const QColor& background : Styles::textBackgrounds(label->palette())) {
            if (Styles::contrast(colour, background) < Styles::kReadableContrast) {
                found.append(QStringLiteral("%1 (%2 on %3)")
                                 .arg(label->text().left(60), colour.name(QColor::HexArgb), background.name()));
                break;
            }
        }
    }
    return found;
}
