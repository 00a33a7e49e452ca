#include "bridge/HostBridgeApplyResult.h"

#include <QCoreApplication>

namespace HostBridge {

ApplyResult ApplyResult::applied(qint64 count, HostApp target, std::optional<QString> note)
{
    ApplyResult result(Kind::applied, target);
    result.m_count = count;
    result.m_note = std::move(note);
    return result;
}

ApplyResult ApplyResult::failed(const QString& message, std::optional<HostApp> target)
{
    ApplyResult result(Kind::failed, target);
    result.m_failure = message;
    return result;
}

ApplyResult ApplyResult::notAuthorized(HostApp target) { return ApplyResult(Kind::notAuthorized, target); }

ApplyResult ApplyResult::notRunning(HostApp target) { return ApplyResult(Kind::notRunning, target); }

QString ApplyResult::message() const
{
    const QString host = m_target ? m_target->displayName() : QString();
    switch (m_kind) {
    case Kind::applied: {
        QString sentence = QCoreApplication::translate("HostBridge", "Appliquée à %1 éléments dans %2")
                               .arg(QString::number(m_count), host);
        if (m_note && !m_note->isEmpty())
            sentence += QStringLiteral(" \u2014 ") + *m_note;
        return sentence;
    }
    case Kind::failed:
        return m_target ? host + QStringLiteral(" : ") + m_failure : m_failure;
    case Kind::notAuthorized:
        return QCoreApplication::translate("HostBridge",
                                           "%1 n'a pas autorisé Glyphora. Réglages Système > Confidentialité et "
                                           "sécurité > Automatisation.")
            .arg(host);
    case Kind::notRunning: break;
    }
    return QCoreApplication::translate("HostBridge", "%1 n'est pas lancé.").arg(host);
}

}  // namespace HostBridge
