#pragma once

#include <QString>
#include <QToolButton>

// A button of the filter bar: a symbol, optionally a title or a count beside it, on a rounded
// rectangle filled with the accent colour while the filter it stands for is on ("lit").
class FilterChip : public QToolButton {
    Q_OBJECT
    Q_PROPERTY(bool lit READ isLit WRITE setLit)

public:
    static constexpr int kCornerRadius = 5;
    static constexpr qreal kLitOpacity = 0.18;
    static constexpr int kSymbolSize = 12;

    FilterChip(const QString& symbol, QWidget* parent = nullptr);

    const QString& symbol() const { return m_symbol; }
    bool isLit() const { return m_lit; }
    void setLit(bool lit);
    // The text beside the symbol; the symbol alone when empty.
    void setLabel(const QString& label);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void drawSymbol();

    QString m_symbol;
    bool m_lit = false;
};
