#pragma once

#include "ui/sidebar/NamePromptDialog.h"

#include <QObject>
#include <QPointer>
#include <QString>

class Browsing;
class Prompts;
class QWidget;
class UserLists;

// The main window's two naming prompts, opened through the prompts part: the new-tag prompt while
// `tagPromptFamilies` holds a list, the save-as-smart-collection prompt while `smartPromptVisible` is
// true. Closing a prompt by any means gives the prompts their closed value back. Both prompts share one
// typed text, which every button empties, so a prompt always opens empty. A new tag goes to the user
// lists, a smart collection is saved from the browsing's filters; each checks the name.
class LibraryPrompts : public QObject {
    Q_OBJECT

public:
    LibraryPrompts(Prompts& prompts, UserLists& userLists, Browsing& browsing, QWidget* window);

    // The open prompts; null while closed.
    NamePromptDialog* tagPrompt() const { return m_tagPrompt; }
    NamePromptDialog* smartPrompt() const { return m_smartPrompt; }
    const QString& text() const { return m_text; }

    // The save prompt's message for a filter summary.
    static QString smartMessage(const QString& summary);

private:
    void followTagPromptFamilies();
    void followSmartPromptVisible();
    void updateSmartMessage();
    NamePromptDialog* makePrompt(const QString& title, const QString& placeholder, const QString& acceptText);

    Prompts& m_prompts;
    UserLists& m_userLists;
    Browsing& m_browsing;
    QWidget* m_window;
    QString m_text;
    QPointer<NamePromptDialog> m_tagPrompt;
    QPointer<NamePromptDialog> m_smartPrompt;
};
