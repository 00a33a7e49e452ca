#pragma once

#include <QList>
#include <QString>

#include <optional>

// One of the host applications a face can be applied to. A small value class rather than a bare enum so
// the live questions about a host (running, installed, the most recently active one) can join it.
class HostApp {
public:
    // The order is the order of allCases().
    enum Value { photoshop, illustrator, indesign, afterEffects, davinciResolve };

    constexpr HostApp(Value value) : m_value(value) {}

    static QList<HostApp> allCases();
    // Exactly one of the five raw values, case-sensitive; nothing otherwise.
    static std::optional<HostApp> fromRawValue(const QString& rawValue);

    constexpr Value value() const { return m_value; }
    QString rawValue() const;
    // A product name, shown verbatim and never translated.
    QString displayName() const;

    constexpr bool operator==(const HostApp& other) const = default;

private:
    Value m_value;
};

size_t qHash(HostApp host, size_t seed = 0);
