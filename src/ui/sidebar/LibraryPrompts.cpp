/*
 * Shows and closes the two naming prompts to match the Prompts state: each follow method either
 * builds a NamePromptDialog, rejects the open one, or refreshes its message. A prompt's finished
 * handler acts on the shared typed text, empties it, drops its QPointer and then resets the
 * matching Prompts value, so a follow call that reacts to the reset finds no prompt left to close.
 */
#include "ui/sidebar/LibraryPrompts.h"

#include "app/Browsing.h"
#include "app/Filters.h"
#include "app/Prompts.h"
#include "app/UserLists.h"
#include "ui/sidebar/NamePromptDialog.h"

LibraryPrompts::LibraryPrompts(Prompts& prompts, UserLists& userLists, Browsing& browsing, QWidget* window)
    : QObject(window)
    , m_prompts(prompts)
    , m_userLists(userLists)
    , m_browsing(browsing)
    , m_window(window)
{
    setObjectName(QStringLiteral("LibraryPrompts"));
    connect(&m_prompts, &Prompts::tagPromptFamiliesChanged, this, &LibraryPrompts::followTagPromptFamilies);
    connect(&m_prompts, &Prompts::smartPromptVisibleChanged, this, &LibraryPrompts::followSmartPromptVisible);
    // The summary follows the filters as they are while the prompt is shown.
    connect(&m_browsing, &Browsing::filtersChanged, this, &LibraryPrompts::updateSmartMessage);
    // Run once here so a prompt requested before this object exists opens at once.
    followTagPromptFamilies();
    followSmartPromptVisible();
}

QString LibraryPrompts::smartMessage(const QString& summary)
{
    return tr("La collection garde ces critères et se met à jour quand votre bibliothèque change : %1.").arg(summary);
}

NamePromptDialog* LibraryPrompts::makePrompt(
    const QString& title, const QString& placeholder, const QString& acceptText)
{
    auto* prompt = new NamePromptDialog(title, placeholder, acceptText, tr("Annuler"), m_window);
    // Deleted once closed, at which point the QPointer field holding it becomes null.
    prompt->setAttribute(Qt::WA_DeleteOnClose);
    prompt->setText(m_text);
    // Keeps the shared text in step with the field, so the finished handlers read what was typed.
    connect(prompt, &NamePromptDialog::textChanged, this, [this](const QString& text) { m_text = text; });
    return prompt;
}

void LibraryPrompts::followTagPromptFamilies()
{
    const std::optional<QStringList>& families = m_prompts.tagPromptFamilies();
    if (!families) {
        // Closed from elsewhere: the prompt goes as if cancelled.
        if (m_tagPrompt)
            m_tagPrompt->reject();
        return;
    }
    if (!m_tagPrompt) {
        m_tagPrompt = makePrompt(tr("Nouveau tag"), tr("Nom du tag"), tr("Ajouter"));
        m_tagPrompt->setObjectName(QStringLiteral("NewTagPrompt"));
        connect(m_tagPrompt, &QDialog::finished, this, [this](int result) {
            // Read again at closing, so the tag goes to the families requested now, which may
            // differ from those when the prompt opened.
            const std::optional<QStringList> tagged = m_prompts.tagPromptFamilies();
            if (result == QDialog::Accepted && tagged)
                m_userLists.setTag(m_text, *tagged, true);
            m_text.clear();
            // Closed now, gone a little later: a new request opens a new prompt.
            m_tagPrompt.clear();
            // Reset after the pointer is cleared, so a follow call triggered by this finds no
            // prompt to reject a second time.
            m_prompts.setTagPromptFamilies(std::nullopt);
        });
        m_tagPrompt->open();
    }
    // The name of the one family concerned, as it is; nothing for several.
    m_tagPrompt->setMessage(families->size() == 1 ? families->first() : QString());
}

void LibraryPrompts::followSmartPromptVisible()
{
    if (!m_prompts.smartPromptVisible()) {
        if (m_smartPrompt)
            m_smartPrompt->reject();
        return;
    }
    // A repeated true while a prompt is open keeps that prompt and its typed text.
    if (m_smartPrompt)
        return;
    m_smartPrompt = makePrompt(tr("Enregistrer comme collection intelligente"), tr("Nom"), tr("Enregistrer"));
    m_smartPrompt->setObjectName(QStringLiteral("SmartCollectionPrompt"));
    connect(m_smartPrompt, &QDialog::finished, this, [this](int result) {
        if (result == QDialog::Accepted)
            m_browsing.saveFiltersAsSmartCollection(m_text);
        m_text.clear();
        m_smartPrompt.clear();
        m_prompts.setSmartPromptVisible(false);
    });
    // Set before opening, so the first view already shows the current filter summary.
    updateSmartMessage();
    m_smartPrompt->open();
}

void LibraryPrompts::updateSmartMessage()
{
    if (m_smartPrompt)
        m_smartPrompt->setMessage(smartMessage(Filters::summary(m_browsing.filters())));
}
