#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;

// A small alert that asks for a name: a title, an optional message, one text field and two buttons, the
// confirming one first. Escape and the window's close button act as the cancel button. The texts are
// given already translated; the owner keeps the typed text and reads the field through textChanged.
class NamePromptDialog : public QDialog {
    Q_OBJECT

public:
    NamePromptDialog(const QString& title, const QString& placeholder, const QString& acceptText,
        const QString& cancelText, QWidget* parent = nullptr);

    // An empty message hides the message line.
    void setMessage(const QString& message);
    QString message() const;
    void setText(const QString& text);
    QString text() const;

    QLineEdit* field() const { return m_field; }
    QLabel* messageLabel() const { return m_message; }
    QPushButton* acceptButton() const { return m_accept; }
    QPushButton* cancelButton() const { return m_cancel; }

signals:
    void textChanged(const QString& text);

private:
    QLabel* m_title;
    QLabel* m_message;
    QLineEdit* m_field;
    QPushButton* m_accept;
    QPushButton* m_cancel;
};
