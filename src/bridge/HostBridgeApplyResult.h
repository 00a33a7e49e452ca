#pragma once

#include "bridge/HostApp.h"

#include <QString>

#include <optional>

// The outcome of applying a face to a host, with the French sentence shown for it; spelled
// HostBridge::ApplyResult. Equality covers the case and every payload; callers that only care about what
// the user sees compare message() instead.
class HostBridgeApplyResult {
public:
    enum class Kind { applied, failed, notAuthorized, notRunning };

    // A failure without message or target, for containers that need a default.
    HostBridgeApplyResult()
        : HostBridgeApplyResult(Kind::failed, std::nullopt)
    {
    }

    static HostBridgeApplyResult applied(qint64 count, HostApp target, std::optional<QString> note = std::nullopt);
    // Without a target for the program's own messages.
    static HostBridgeApplyResult failed(const QString& message, std::optional<HostApp> target = std::nullopt);
    static HostBridgeApplyResult notAuthorized(HostApp target);
    static HostBridgeApplyResult notRunning(HostApp target);

    Kind kind() const { return m_kind; }
    bool isApplied() const { return m_kind == Kind::applied; }
    qint64 count() const { return m_count; }
    std::optional<HostApp> target() const { return m_target; }
    const std::optional<QString>& note() const { return m_note; }
    // The failure's own text, without the host's name (empty for the other cases).
    const QString& failureMessage() const { return m_failure; }

    QString message() const;

    bool operator==(const HostBridgeApplyResult& other) const = default;

private:
    HostBridgeApplyResult(Kind kind, std::optional<HostApp> target)
        : m_kind(kind)
        , m_target(target)
    {
    }

    Kind m_kind;
    std::optional<HostApp> m_target;
    qint64 m_count = 0;
    std::optional<QString> m_note;
    QString m_failure;
};

// Users of HostBridge::ApplyResult may include this header alone.
#include "bridge/HostBridge.h"
