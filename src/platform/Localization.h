#pragma once

#include <QLocale>
#include <QString>

class QCoreApplication;
class Settings;

// The interface language: French (the source texts, with translations/glyphora_fr.ts for the plural forms
// of counts) or English (translations/glyphora_en.ts).
// Chosen once at start-up from the stored choice; the change takes effect at the next launch.
namespace Localization {

enum class Language { French, English };
enum class Choice { System, French, English };

// The user default that keeps the choice: absent means System.
inline constexpr auto kLanguageKey = "AppleLanguages";

Choice storedChoice(const Settings& settings);
void storeChoice(Settings& settings, Choice choice);
// System follows the desktop's language: French when it is French, else English.
Language resolve(Choice choice);

Language interfaceLanguage();
void setInterfaceLanguage(Language language);
// A real locale for the interface language (fr_FR or en_US), never the C locale.
QLocale locale();

// Loads the English table for English, and for French the table of its counts' plural forms. False when
// the table cannot be loaded.
bool installTranslator(QCoreApplication& app, Language language);

}  // namespace Localization
