#pragma once

#include <QPushButton>
#include <QString>

// The one action a place offers above all others, drawn the same everywhere: white text on the accent
// colour in a rounded rectangle. Disabled, it loses the accent: a faint neutral fill with the text in
// the disabled colour, so that a button that cannot be pressed never looks like one that can.
//
// Two sizes, as the platform's control sizes: small for an action inside a card or a section, regular for
// the action of a whole pane (an empty state's button, a sheet's main action).
class ProminentButton : public QPushButton {
    Q_OBJECT

public:
    enum class Size { small, regular };

    static constexpr qreal kSmallTextSize = 11;
    static constexpr int kSmallHeight = 20;
    static constexpr int kSmallPadding = 10;
    static constexpr qreal kRegularTextSize = 12;
    static constexpr int kRegularHeight = 26;
    static constexpr int kRegularPadding = 14;
    static constexpr qreal kCornerRadius = 5;
    static constexpr int kIconSpacing = 5;

    explicit ProminentButton(const QString& text, QWidget* parent = nullptr);
    ProminentButton(const QString& text, Size size, QWidget* parent = nullptr);

    // A symbol before the text, drawn in the text's colour (white, or the disabled colour).
    void setSymbol(const QString& symbol);
    QString symbol() const { return m_symbol; }

    // The colours the button is drawn in, enabled or not, in a palette.
    static QColor fill(const QPalette& palette, bool enabled);
    static QColor textColour(const QPalette& palette, bool enabled);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int symbolSide() const;

    Size m_size;
    QString m_symbol;
};
