#pragma once

#include <QString>
#include <QToolButton>

// A button drawn as a link: accent-coloured text, optionally after a symbol, no frame, a pointing hand.
class LinkButton : public QToolButton {
    Q_OBJECT

public:
    static constexpr int kSymbolSize = 11;

    // An empty symbol name draws the text alone.
    LinkButton(const QString& text, const QString& symbol, qreal textSize, QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;

private:
    void drawColours();

    QString m_symbol;
    bool m_drawing = false;
};
