#pragma once

#include "app/Browsing.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The command-line options of the scripted window capture, read once from the process arguments.
//
// Every option but "--clic-barre-laterale" takes the argument that follows it; only an option's first
// occurrence counts, and an option given as the last argument counts as absent. Arguments compare as
// exact texts, and a value is never itself tested for being another option. An unusable value counts
// as the option being absent, silently.
struct CaptureOptions {
    // "--capture-fenetre": the PNG file, absolute (a relative path is taken from the current folder).
    QString output;
    // "--largeur": the main window's width in points; finite and above 0.
    std::optional<double> width;
    // "--reveler-depuis-google": a family name, as given.
    std::optional<QString> revealFamily;
    // "--section": any text; only "adobe", "google" and "toutes" select something.
    std::optional<QString> section;
    // "--affichage": a view mode's raw value.
    std::optional<Browsing::ViewMode> viewMode;
    // "--focaliser": the placeholder text of the field to focus, as given.
    std::optional<QString> placeholder;
    // "--touches-bas": down-arrow presses; a negative count counts as 0.
    std::optional<qint64> keyPresses;
    // "--clic-barre-laterale": set when some argument follows it, whatever its text.
    bool sidebarFocus = false;
    // "--descendre": keyboard steps; a negative count counts as 0.
    std::optional<qint64> steps;
    // "--survol": the numbers read from the comma-separated pieces; the hover stage runs only with two.
    std::optional<QList<double>> hoverPoint;

    // Nothing without "--capture-fenetre" and a following argument: then no scripted capture runs.
    static std::optional<CaptureOptions> parse(const QStringList& arguments, const QString& currentFolder);

    // The argument after the first one equal to the option; nothing when the option is absent or last.
    static std::optional<QString> value(const QStringList& arguments, const QString& option);
    // One number in C-locale form taking the whole text (an optional leading "+"); no space around it.
    static std::optional<double> number(const QString& text);
    // A signed whole decimal number that fits in 64 bits: optional "+" or "-", then digits only.
    static std::optional<qint64> count(const QString& text);
    // The text split at every ",", empty pieces dropped, each piece read as a finite number(); pieces
    // that do not read are dropped.
    static QList<double> numbers(const QString& text);
    // A path made absolute from the current folder.
    static QString absolutePath(const QString& path, const QString& currentFolder);
};
