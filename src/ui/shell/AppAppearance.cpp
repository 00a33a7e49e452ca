/*
 * Turns the stored appearance value into one of two palettes and installs it, with the Fusion
 * style, for the whole application. schemeFor resolves the stored text against the desktop's
 * preference, palette builds the matching QPalette, and apply sets the style and then the palette.
 * schemeOf reads a scheme back from any palette by the lightness of its window colour. stored and
 * store read and write the single settings key, and a missing value reads as empty.
 */
#include "ui/shell/AppAppearance.h"

#include "platform/Settings.h"

#include <QApplication>
#include <QStyle>
#include <QStyleFactory>

namespace {

const auto kFusion = QStringLiteral("Fusion");

// The accents match the platform's system blue in each scheme.
const QColor kLightAccent(0, 122, 255);
const QColor kDarkAccent(10, 132, 255);

QPalette lightPalette()
{
    QPalette palette;
    // The light palette starts from Fusion's own standard colours, so only the accent roles below
    // differ. If the style cannot be created, the default QPalette is used. The created style is
    // owned here and deleted once its palette is copied.
    if (QStyle* fusion = QStyleFactory::create(kFusion)) {
        palette = fusion->standardPalette();
        delete fusion;
    }
    palette.setColor(QPalette::Highlight, kLightAccent);
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::Link, kLightAccent);
    return palette;
}

// Roles set without a colour group apply to all three groups. The loop and the two lines after it
// then override only the Disabled group, so disabled text and selection read dimmer.
QPalette darkPalette()
{
    const QColor window(43, 43, 45);
    const QColor base(30, 30, 32);
    const QColor button(56, 56, 58);
    const QColor text(232, 232, 234);
    const QColor disabledText(120, 120, 124);

    QPalette palette;
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, base);
    palette.setColor(QPalette::AlternateBase, QColor(38, 38, 40));
    palette.setColor(QPalette::ToolTipBase, window);
    palette.setColor(QPalette::ToolTipText, text);
    palette.setColor(QPalette::PlaceholderText, QColor(140, 140, 144));
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Button, button);
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::BrightText, QColor(255, 69, 58));
    palette.setColor(QPalette::Light, QColor(80, 80, 84));
    palette.setColor(QPalette::Midlight, QColor(66, 66, 70));
    palette.setColor(QPalette::Mid, QColor(40, 40, 42));
    palette.setColor(QPalette::Dark, QColor(24, 24, 26));
    palette.setColor(QPalette::Shadow, QColor(0, 0, 0));
    palette.setColor(QPalette::Highlight, kDarkAccent);
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::Link, kDarkAccent);
    palette.setColor(QPalette::LinkVisited, QColor(191, 90, 242));
    for (const auto role : { QPalette::WindowText, QPalette::Text, QPalette::ButtonText })
        palette.setColor(QPalette::Disabled, role, disabledText);
    palette.setColor(QPalette::Disabled, QPalette::Highlight, QColor(70, 70, 74));
    palette.setColor(QPalette::Disabled, QPalette::HighlightedText, disabledText);
    return palette;
}

} // namespace

namespace AppAppearance {

// The match is exact and case-sensitive: "Dark" or " dark" falls through to the system preference,
// like the empty text does.
Scheme schemeFor(const QString& stored, bool systemPrefersDark)
{
    if (stored == QLatin1String("dark"))
        return Scheme::dark;
    if (stored == QLatin1String("light"))
        return Scheme::light;
    return systemPrefersDark ? Scheme::dark : Scheme::light;
}

QPalette palette(Scheme scheme)
{
    return scheme == Scheme::dark ? darkPalette() : lightPalette();
}

Scheme schemeOf(const QPalette& palette)
{
    // Lightness runs from 0 to 255. The dark palette's window (43, 43, 45) has lightness (45 + 43)
    // / 2 = 44, which is below 128, so it reads as dark.
    return palette.color(QPalette::Window).lightness() < 128 ? Scheme::dark : Scheme::light;
}

QString stored(const Settings& settings)
{
    return settings.string(QLatin1String(kSettingKey)).value_or(QString());
}

void store(Settings& settings, const QString& value)
{
    settings.setValue(QLatin1String(kSettingKey), value);
}

void apply(const QString& stored, bool systemPrefersDark)
{
    // The style is replaced only when it is not Fusion already, so later applies keep the same
    // style object. Switching styles resets the palette, which is why the palette is set
    // afterwards.
    if (QApplication::style()->name().compare(kFusion, Qt::CaseInsensitive) != 0)
        QApplication::setStyle(kFusion);
    QApplication::setPalette(palette(schemeFor(stored, systemPrefersDark)));
}

void applySaved(const Settings& settings, bool systemPrefersDark)
{
    apply(stored(settings), systemPrefersDark);
}

} // namespace AppAppearance
