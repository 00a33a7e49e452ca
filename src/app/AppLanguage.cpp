/*
 * Maps each of the three languages to its stored text, its localised picker label and
 * Localization's choice, each through a switch whose last case breaks out to a return after it.
 * current reads that choice from Settings and apply writes it back, and fromRawValue matches a
 * text against allCases in picker order.
 */
#include "app/AppLanguage.h"

#include "platform/Settings.h"

#include <QCoreApplication>

QList<AppLanguage> AppLanguage::allCases()
{
    return { system, french, english };
}

std::optional<AppLanguage> AppLanguage::fromRawValue(const QString& rawValue)
{
    for (const AppLanguage language : allCases()) {
        if (language.rawValue() == rawValue)
            return language;
    }
    return std::nullopt;
}

AppLanguage AppLanguage::current(const Settings& settings)
{
    // Any stored choice other than French or English, System included, leads to the system
    // language.
    switch (Localization::storedChoice(settings)) {
    case Localization::Choice::French:
        return french;
    case Localization::Choice::English:
        return english;
    case Localization::Choice::System:
        break;
    }
    return system;
}

QString AppLanguage::rawValue() const
{
    switch (m_value) {
    case system:
        return QStringLiteral("system");
    case french:
        return QStringLiteral("french");
    case english:
        break;
    }
    // Reached by english and by any value outside the enum, so every call returns one of the three
    // texts.
    return QStringLiteral("english");
}

QString AppLanguage::label() const
{
    switch (m_value) {
    case system:
        return QCoreApplication::translate("AppLanguage", "Celle du système");
    case french:
        return QCoreApplication::translate("AppLanguage", "Français");
    case english:
        break;
    }
    return QCoreApplication::translate("AppLanguage", "English");
}

Localization::Choice AppLanguage::choice() const
{
    switch (m_value) {
    case system:
        return Localization::Choice::System;
    case french:
        return Localization::Choice::French;
    case english:
        break;
    }
    return Localization::Choice::English;
}

void AppLanguage::apply(Settings& settings) const
{
    Localization::storeChoice(settings, choice());
}
