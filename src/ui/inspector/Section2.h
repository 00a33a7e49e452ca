#pragma once

#include "ui/widgets/TextKey.h"

#include <QString>
#include <QWidget>

class QLabel;
class QLayout;
class QVBoxLayout;

// A titled block of the inspector and other panes: an upper-case caption above the caller's content,
// every item 6 pixels apart, leading-aligned, over the full available width.
class Section2 : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString title READ title)

public:
    static constexpr int kSpacing = 6;
    static constexpr qreal kTitleSize = 9.5;

    explicit Section2(const TextKey& title, QWidget* parent = nullptr);

    // The caption as shown: the translated title in upper case.
    QString title() const;
    QLabel* titleLabel() const { return m_title; }

    void addWidget(QWidget* widget);
    void addLayout(QLayout* layout);

protected:
    void changeEvent(QEvent* event) override;

private:
    void drawColours();

    TextKey m_key;
    QLabel* m_title;
    QVBoxLayout* m_layout;
};
