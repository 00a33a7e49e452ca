#pragma once

#include <QLocale>
#include <QString>

class QCoreApplication;
class Settings;

// The interface language: French (the source texts) or English (translations/glyphora_en.ts).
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

// Loads our English table for English; for French, the French plural forms of our counted texts and Qt's
// own French table (qtbase_fr, from qt6-translations-l10n). False when a table cannot be loaded.
bool installTranslator(QCoreApplication& app, Language language);

} // namespace Localization
