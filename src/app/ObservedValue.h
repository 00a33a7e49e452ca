#pragma once

#include "platform/Text.h"

#include <QString>

#include <optional>

// The stores of the state's observed properties: an assignment is always stored, and the owner's change
// signal fires only when the value differs from the stored one (texts by canonical equivalence), so that
// an equal assignment reaches no observer.
namespace ObservedValue {

template <typename T> bool same(const T& a, const T& b)
{
    return a == b;
}
inline bool same(const QString& a, const QString& b)
{
    return Text::canonicallyEqual(a, b);
}
inline bool same(const std::optional<QString>& a, const std::optional<QString>& b)
{
    return a.has_value() == b.has_value() && (!a || Text::canonicallyEqual(*a, *b));
}

// Stores the value; emits `changed` of `owner` only when it differs from the stored one.
template <typename Owner, typename T> bool assign(Owner* owner, T& member, const T& value, void (Owner::*changed)())
{
    const bool differs = !same(member, value);
    member = value;
    if (differs)
        emit(owner->*changed)();
    return differs;
}

} // namespace ObservedValue
