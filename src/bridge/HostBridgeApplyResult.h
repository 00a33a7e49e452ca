#pragma once

#include "bridge/HostApp.h"

#include <QString>

#include <optional>

namespace HostBridge {

// The outcome of applying a face to a host, with the French sentence shown for it. Equality covers the
// case and every payload; callers that only care about what the user sees compare message() instead.
class ApplyResult {
public:
    enum class Kind { applied, failed, notAuthorized, notRunning };

    static ApplyResult applied(qint64 count, HostApp target, std::optional<QString> note = std::nullopt);
    // Without a target for the program's own messages.
    static ApplyResult failed(const QString& message, std::optional<HostApp> target = std::nullopt);
    static ApplyResult notAuthorized(HostApp target);
    static ApplyResult notRunning(HostApp target);

    Kind kind() const { return m_kind; }
    bool isApplied() const { return m_kind == Kind::applied; }
    qint64 count() const { return m_count; }
    std::optional<HostApp> target() const { return m_target; }
    const std::optional<QString>& note() const { return m_note; }
    // The failure's own text, without the host's name (empty for the other cases).
    const QString& failureMessage() const { return m_failure; }

    QString message() const;

    bool operator==(const ApplyResult& other) const = default;

private:
    ApplyResult(Kind kind, std::optional<HostApp> target) : m_kind(kind), m_target(target) {}

    Kind m_kind;
    std::optional<HostApp> m_target;
    qint64 m_count = 0;
    std::optional<QString> m_note;
    QString m_failure;
};

}  // namespace HostBridge
