#pragma once

#include <QPalette>
#include <QString>

class Settings;

// The user's light or dark choice applied to the whole application. The program draws with the Fusion
// style and one of two palettes; the user default "appearance" holds "dark", "light", or anything else
// (usually the empty text) for following the desktop's preference.
namespace AppAppearance {

inline constexpr auto kSettingKey = "appearance";

enum class Scheme { light, dark };

// "dark" and "light" choose a scheme; any other value follows the system.
Scheme schemeFor(const QString& stored, bool systemPrefersDark);
QPalette palette(Scheme scheme);
// The scheme a palette draws in, judged by its window colour.
Scheme schemeOf(const QPalette& palette);

// The stored choice; absent counts as empty.
QString stored(const Settings& settings);
void store(Settings& settings, const QString& value);

// Sets the application's style to Fusion and its palette to the scheme the stored value chooses.
void apply(const QString& stored, bool systemPrefersDark);
void applySaved(const Settings& settings, bool systemPrefersDark);

} // namespace AppAppearance
