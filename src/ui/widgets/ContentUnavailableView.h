#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QPushButton;
class QVBoxLayout;

// A centred notice that a pane has nothing to show: a large symbol, a title, a description and, below
// them, optional action buttons. Title, description and button texts are shown as given.
class ContentUnavailableView : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString title READ title)
    Q_PROPERTY(QString description READ description WRITE setDescription)

public:
    static constexpr int kSymbolSize = 40;
    static constexpr int kSpacing = 10;
    static constexpr int kDescriptionWidth = 420;

    ContentUnavailableView(const QString& symbol, const QString& title, QWidget* parent = nullptr);

    QString title() const;
    QString description() const;
    void setDescription(const QString& description);
    // A button under the description; the caller connects it.
    QPushButton* addAction(const QString& text);

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void drawColours();
    void fitDescription();

    QString m_symbol;
    QLabel* m_icon;
    QLabel* m_title;
    QLabel* m_description;
    QVBoxLayout* m_layout;
};
