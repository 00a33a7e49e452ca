/*
 * Maps a stored language choice to an interface language, keeps that language in a process-wide
 * atomic, and installs the matching translation tables. At start-up a caller reads storedChoice,
 * passes it through resolve, then calls installTranslator. installTranslator also records the
 * language, so interfaceLanguage and locale report it afterwards. setInterfaceLanguage on its own
 * changes what they report without loading any table.
 */
#include "platform/Localization.h"

#include "platform/Settings.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <atomic>

namespace Localization {

namespace {
// French until installTranslator or setInterfaceLanguage stores another value; atomic, so any
// thread may read it.
std::atomic<Language> g_language { Language::French };
}

Choice storedChoice(const Settings& settings)
{
    const auto languages = settings.stringList(kLanguageKey);
    // An empty stored list counts as System, the same as a missing key.
    if (!languages || languages->isEmpty())
        return Choice::System;
    const QString first = languages->first();
    // Only the first entry decides, by prefix: "fr_CA" gives French, and "de" falls back to
    // System.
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
        // The key is removed rather than given a value, because storedChoice reads an absent key
        // back as System.
        settings.remove(kLanguageKey);
        break;
    case Choice::French:
        settings.setValue(kLanguageKey, QStringList { QStringLiteral("fr") });
        break;
    case Choice::English:
        settings.setValue(kLanguageKey, QStringList { QStringLiteral("en") });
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
    // A desktop in any language but French, German for example, resolves to English.
    return QLocale::system().language() == QLocale::French ? Language::French : Language::English;
}

Language interfaceLanguage()
{
    return g_language.load();
}

void setInterfaceLanguage(Language language)
{
    g_language.store(language);
}

QLocale locale()
{
    return interfaceLanguage() == Language::French ? QLocale(QLocale::French, QLocale::France)
                                                   : QLocale(QLocale::English, QLocale::UnitedStates);
}

namespace {

bool install(QCoreApplication& app, const QString& fileName, const QString& folder)
{
    // Parented to app, so an installed table lives as long as the application; a table that fails
    // to load is deleted at once.
    auto* translator = new QTranslator(&app);
    if (!translator->load(fileName, folder)) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

} // namespace

bool installTranslator(QCoreApplication& app, Language language)
{
    // The language is recorded before any loading, so locale() follows it even when a table fails
    // to load.
    setInterfaceLanguage(language);
    if (language == Language::English)
        return install(app, QStringLiteral("glyphora_en.qm"), QStringLiteral(":/i18n"));
    // Our texts are French already: their table only gives the singular forms of counted texts
    // ("1 fichier"). Qt's own texts (file dialogs, the menus of text fields, the names of keys in
    // shortcuts) come from Qt's French table.
    const bool plurals = install(app, QStringLiteral("glyphora_fr.qm"), QStringLiteral(":/i18n"));
    // Both loads run before the results are combined, so a missing plural table still lets Qt's
    // table be installed.
    const bool qt = install(app, QStringLiteral("qtbase_fr.qm"), QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    return plurals && qt;
}

} // namespace Localization
