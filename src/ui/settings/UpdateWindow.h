#pragma once

#include "app/UpdateController.h"

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;

// What an update check found, in one small window the application keeps and raises again: a newer
// version with its notes (always plain text: the feed is outside data) and a button to its web page when
// the feed gave an https one, or that the program is up to date, or why the check failed. It offers
// nothing to download or install.
class UpdateWindow : public QDialog {
    Q_OBJECT

public:
    explicit UpdateWindow(QWidget* parent = nullptr);

    // Replaces what the window says; does not show it.
    void setOutcome(const UpdateController::Outcome& outcome);
    const UpdateController::Outcome& outcome() const { return m_outcome; }

private:
    UpdateController::Outcome m_outcome;
    QLabel* m_message;
    QLabel* m_title;
    QPlainTextEdit* m_notes;
    QPushButton* m_openPage;
    QPushButton* m_later;
    QPushButton* m_ok;
};
