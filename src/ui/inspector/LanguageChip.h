#pragma once

#include <QString>
#include <QWidget>

// One language a face covers, in the inspector's languages section: its label (already translated by the
// coverage table) on a faint rounded background.
class LanguageChip : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString text READ text)
    Q_PROPERTY(QString languageId READ languageId)

public:
    static constexpr qreal kFontSize = 9.5;
    static constexpr qreal kPaddingH = 5;
    static constexpr qreal kPaddingV = 2;
    static constexpr qreal kCornerRadius = 3;
    static constexpr qreal kFillOpacity = 0.6;

    LanguageChip(const QString& languageId, const QString& text, QWidget* parent = nullptr);

    QString text() const { return m_text; }
    QString languageId() const { return m_id; }
    void setLanguage(const QString& languageId, const QString& text);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_id;
    QString m_text;
};
