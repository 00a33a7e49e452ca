#include "app/AppState.h"

#include "platform/FontConfig.h"

#include <QPointer>

using namespace std::chrono_literals;

void AppState::setNotice(std::optional<Notice> notice)
{
    assign(m_notice, notice, &AppState::noticeChanged);
    // An equal notice posted again restarts its delay without a visible change. Hiding it leaves the
    // pending dismissal alone: when it fires it clears nothing that is still shown.
    if (notice)
        scheduleNoticeDismiss();
}

void AppState::scheduleNoticeDismiss()
{
    if (m_noticeTask != 0)
        m_scheduler->cancel(m_noticeTask);
    const auto delay = m_notice && m_notice->isError ? 6000ms : 4000ms;
    QPointer<AppState> self(this);
    m_noticeTask = m_scheduler->schedule(delay, [self] {
        if (!self)
            return;
        self->m_noticeTask = 0;
        self->setNotice(std::nullopt);
    });
}

void AppState::setApplyFeedback(std::optional<HostBridge::ApplyResult> result)
{
    // What the user sees is the sentence, so two results with the same message are the same feedback.
    const bool differs = m_applyFeedback.has_value() != result.has_value()
        || (result && m_applyFeedback->message() != result->message());
    m_applyFeedback = result;
    if (differs)
        emit applyFeedbackChanged();
    if (result)
        scheduleFeedbackDismiss();
}

void AppState::scheduleFeedbackDismiss()
{
    if (m_feedbackTask != 0)
        m_scheduler->cancel(m_feedbackTask);
    const auto delay = m_applyFeedback && m_applyFeedback->isApplied() ? 2200ms : 5000ms;
    QPointer<AppState> self(this);
    m_feedbackTask = m_scheduler->schedule(delay, [self] {
        if (!self)
            return;
        self->m_feedbackTask = 0;
        self->setApplyFeedback(std::nullopt);
    });
}

void AppState::noticeNonRegularFontFiles()
{
    const QStringList found = FontConfig::nonRegularFiles();
    if (found == m_noticedNonRegularFiles)
        return;
    m_noticedNonRegularFiles = found;
    if (found.isEmpty())
        return;
    setNotice(Notice { tr("« %1 » n'est pas un fichier ordinaire : son dossier est laissé de côté pour que les polices se chargent.")
                           .arg(found.first()),
        true });
}

void AppState::postStartupNotice()
{
    if (!m_startupNotice)
        return;
    setNotice(m_startupNotice);
    m_startupNotice.reset();
}
