#pragma once

#include "app/UpdateController.h"

#include <QDialog>
#include <QUrl>

#include <functional>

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
    // How the release's page reaches the browser; the application's says when no browser takes it.
    using PageOpener = std::function<void(const QUrl& page)>;

    explicit UpdateWindow(PageOpener openPage, QWidget* parent = nullptr);

    // Replaces what the window says; does not show it.
    void setOutcome(const UpdateController::Outcome& outcome);
    const UpdateController::Outcome& outcome() const { return m_outcome; }

private:
    PageOpener m_pageOpener;
    UpdateController::Outcome m_outcome;
    QLabel* m_message;
    QLabel* m_title;
    QPlainTextEdit* m_notes;
    QPushButton* m_openPage;
    QPushButton* m_later;
    QPushButton* m_ok;
};
