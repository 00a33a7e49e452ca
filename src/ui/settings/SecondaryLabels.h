#pragma once

#include <QList>
#include <QString>

class QLabel;
class QPalette;
class QWidget;

// The labels a settings tab draws in the secondary text colour (captions, the version, the index path),
// kept together so that a palette change (light or dark appearance) recolours them all.
class SecondaryLabels {
public:
    // A plain-text caption in the caption font that wraps, recoloured with the others.
    QLabel* caption(const QString& text, QWidget* parent);
    void add(QLabel* label) { m_labels.append(label); }
    // Gives every label the palette's secondary text colour.
    void recolour(const QPalette& palette) const;

private:
    QList<QLabel*> m_labels;
};
