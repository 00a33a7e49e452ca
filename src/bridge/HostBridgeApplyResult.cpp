/*
 * Builds apply results through factories that each set only their own kind's payload. message()
 * turns a result into the sentence the user reads, translated in the "HostBridge" context, with
 * the host's display name as %1.
 */
#include "bridge/HostBridgeApplyResult.h"

#include <QCoreApplication>

HostBridgeApplyResult HostBridgeApplyResult::applied(qint64 count, HostApp target, std::optional<QString> note)
{
    HostBridgeApplyResult result(Kind::applied, target);
    result.m_count = count;
    result.m_note = std::move(note);
    return result;
}

HostBridgeApplyResult HostBridgeApplyResult::failed(const QString& message, std::optional<HostApp> target)
{
    HostBridgeApplyResult result(Kind::failed, target);
    result.m_failure = message;
    return result;
}

HostBridgeApplyResult HostBridgeApplyResult::notAuthorized(HostApp target)
{
    return HostBridgeApplyResult(Kind::notAuthorized, target);
}

HostBridgeApplyResult HostBridgeApplyResult::notRunning(HostApp target)
{
    return HostBridgeApplyResult(Kind::notRunning, target);
}

QString HostBridgeApplyResult::message() const
{
    // Only failed can be built without a target; the host name then stays empty, and that branch
    // shows the bare message.
    const QString host = m_target ? m_target->displayName() : QString();
    switch (m_kind) {
    case Kind::applied: {
        // %n takes m_count and lets a translation pick its plural form; the host name fills %1.
        QString sentence
            = QCoreApplication::translate("HostBridge", "Appliquée à %n éléments dans %1", nullptr, int(m_count))
                  .arg(host);
        // An empty note counts as none, so no dash is appended after the sentence.
        if (m_note && !m_note->isEmpty())
            sentence += QStringLiteral(" \u2014 ") + *m_note;
        return sentence;
    }
    case Kind::failed:
        return m_target ? QCoreApplication::translate("HostBridge", "%1 : %2").arg(host, m_failure) : m_failure;
    case Kind::notAuthorized:
        // No system-wide permission governs scripting here: a host that refuses answers its own setting.
        return QCoreApplication::translate(
            "HostBridge", "%1 n'a pas autorisé Glyphora. Autorisez le scripting externe dans ses préférences.")
            .arg(host);
    // notRunning leaves the switch and takes the sentence after it.
    case Kind::notRunning:
        break;
    }
    return QCoreApplication::translate("HostBridge", "%1 n'est pas lancé.").arg(host);
}
