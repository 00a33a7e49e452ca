#include "platform/Localization.h"

#include "platform/Settings.h"

#include <QCoreApplication>
#include <QTranslator>

#include <atomic>

namespace Localization {

namespace {
std::atomic<Language> g_language{Language::French};
}

Choice storedChoice(const Settings& settings)
{
    const auto languages = settings.stringList(kLanguageKey);
    if (!languages || languages->isEmpty())
        return Choice::System;
    const QString first = languages->first();
    if (first.startsWith(QLatin1String("fr")))
        return Choice::French;
    if (first.startsWith(QLatin1String("en")))
        return Choice::English;
    return Choice::System;
}

void storeChoice(Settings& settings, Choice choice)
{
    switch (choice) {
    case Choice::System:
        settings.remove(kLanguageKey);
        break;
    case Choice::French:
        settings.setValue(kLanguageKey, QStringList{QStringLiteral("fr")});
        break;
    case Choice::English:
        settings.setValue(kLanguageKey, QStringList{QStringLiteral("en")});
        break;
    }
}

Language resolve(Choice choice)
{
    switch (choice) {
    case Choice::French:
        return Language::French;
    case Choice::English:
        return Language::English;
    case Choice::System:
        break;
    }
    return QLocale::system().language() == QLocale::French ? Language::French : Language::English;
}

Language interfaceLanguage() { return g_language.load(); }

void setInterfaceLanguage(Language language) { g_language.store(language); }

QLocale locale()
{
    return interfaceLanguage() == Language::French ? QLocale(QLocale::French, QLocale::France)
                                                    : QLocale(QLocale::English, QLocale::UnitedStates);
}

bool installTranslator(QCoreApplication& app, Language language)
{
    setInterfaceLanguage(language);
    // French texts are the sources; the French table holds only the plural forms of their counts.
    auto* translator = new QTranslator(&app);
    const QString table = language == Language::French ? QStringLiteral(":/i18n/glyphora_fr.qm")
                                                       : QStringLiteral(":/i18n/glyphora_en.qm");
    if (!translator->load(table)) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

}  // namespace Localization
