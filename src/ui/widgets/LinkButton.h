#pragma once

#include <QAbstractButton>
#include <QString>

// A button drawn as a link: accent-coloured text, optionally after a symbol, with no frame or padding of
// its own, so it lines up with the text above it; a pointing hand over it.
class LinkButton : public QAbstractButton {
    Q_OBJECT

public:
    static constexpr int kSymbolSize = 11;
    static constexpr int kSymbolSpacing = 4;

    // An empty symbol name draws the text alone.
    LinkButton(const QString& text, const QString& symbol, qreal textSize, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void drawSymbol();

    QString m_symbol;
};
