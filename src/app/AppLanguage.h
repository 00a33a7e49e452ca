#pragma once

#include "platform/Localization.h"

#include <QList>
#include <QString>

#include <optional>

class Settings;

// The interface language the user picks in the Settings window, kept for the next launch: the running
// program keeps its language. Stored as Localization's choice ("AppleLanguages": none, ["fr"] or ["en"]).
class AppLanguage {
public:
    enum Value { system, french, english };

    constexpr AppLanguage(Value value)
        : m_value(value)
    {
    }

    // In picker order.
    static QList<AppLanguage> allCases();
    // "system", "french" or "english", exactly; nothing otherwise.
    static std::optional<AppLanguage> fromRawValue(const QString& rawValue);
    // The language recorded for the program: French or English when the first recorded language begins with
    // "fr" or "en", the system's otherwise (no record, another type, an empty list, another language).
    static AppLanguage current(const Settings& settings);

    constexpr Value value() const { return m_value; }
    QString rawValue() const;
    // The picker's label, localised ("Français" and "English" read the same in every language).
    QString label() const;
    Localization::Choice choice() const;
    // Records the language for the next launch: the system's removes the record.
    void apply(Settings& settings) const;

    constexpr bool operator==(const AppLanguage& other) const = default;

private:
    Value m_value;
};
