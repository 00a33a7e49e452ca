/*
 * Maps each of the five hosts to its fixed names through one table indexed by the enum value. From
 * that table it builds the lookups by raw value or bundle identifier, the localised selection hint
 * and the AppleScript that makes a host run a script. Every name accessor goes through namesOf, so
 * a new host needs a new enum value, a row at the same index and an entry in allCases.
 */
#include "bridge/HostApp.h"

#include <QCoreApplication>
#include <QHashFunctions>

#include <array>
#include <iterator>

// Listed in enum order, which fromRawValue and fromBundleID rely on when they return the first
// match.
QList<HostApp> HostApp::allCases()
{
    return { photoshop, illustrator, indesign, afterEffects, davinciResolve };
}

std::optional<HostApp> HostApp::fromRawValue(const QString& rawValue)
{
    for (const HostApp host : allCases()) {
        if (host.rawValue() == rawValue)
            return host;
    }
    return std::nullopt;
}

std::optional<HostApp> HostApp::fromBundleID(const QString& bundleID)
{
    for (const HostApp host : allCases()) {
        if (host.bundleIDs().contains(bundleID))
            return host;
    }
    return std::nullopt;
}

namespace {

// The names each host goes by, in the order of HostApp::Value.
struct HostNames {
    const char* rawValue;
    const char* displayName;
    const char* scriptName;
    std::array<const char*, 2> bundleIDs; // the second only where a host ships under two
};

// Rows must stay in the order of HostApp::Value: namesOf indexes this array by the enum's integer
// value, so a row out of place gives another host's names.
constexpr HostNames kNames[] = {
    { "photoshop", "Photoshop", "photoshop", { "com.adobe.Photoshop", nullptr } },
    { "illustrator", "Illustrator", "illustrator", { "com.adobe.illustrator", nullptr } },
    { "indesign", "InDesign", "indesign", { "com.adobe.InDesign", nullptr } },
    { "afterEffects", "After Effects", "aftereffects", { "com.adobe.AfterEffects.application", nullptr } },
    { "davinciResolve", "DaVinci Resolve", "resolve",
        { "com.blackmagic-design.DaVinciResolve", "com.blackmagic-design.DaVinciResolveStudio" } },
};

// A value outside the enum reads as the last host, as the switches this table replaced did.
const HostNames& namesOf(HostApp::Value value)
{
    const auto index = static_cast<std::size_t>(value);
    // For example, a value of 7 reads row 4, the last.
    return kNames[index < std::size(kNames) ? index : std::size(kNames) - 1];
}

} // namespace

QString HostApp::rawValue() const
{
    return QString::fromLatin1(namesOf(m_value).rawValue);
}

QString HostApp::displayName() const
{
    return QString::fromLatin1(namesOf(m_value).displayName);
}

QStringList HostApp::bundleIDs() const
{
    QStringList ids;
    // A null second slot marks a host with one identifier and is skipped, so only davinciResolve
    // yields two.
    for (const char* id : namesOf(m_value).bundleIDs) {
        if (id)
            ids.append(QString::fromLatin1(id));
    }
    return ids;
}

QString HostApp::scriptName() const
{
    return QString::fromLatin1(namesOf(m_value).scriptName);
}

QString HostApp::selectionHint() const
{
    switch (m_value) {
    case photoshop:
    case afterEffects:
        return QCoreApplication::translate("HostApp", "calques de texte sélectionnés");
    case illustrator:
        return QCoreApplication::translate("HostApp", "objets texte ou caractères sélectionnés");
    case indesign:
        return QCoreApplication::translate("HostApp", "blocs de texte, texte ou caractères sélectionnés");
    // davinciResolve falls out of the switch to the final return, which also answers for any value
    // outside the enum.
    case davinciResolve:
        break;
    }
    return QCoreApplication::translate("HostApp", "titres Text+ sélectionnés, ou celui sous la tête de lecture");
}

QString HostApp::appleScriptEscaped(const QString& text)
{
    QString escaped = text;
    // Backslashes are doubled first, so the backslashes added below for quotes and line breaks are
    // not doubled again.
    escaped.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    escaped.replace(QLatin1Char('"'), QLatin1String("\\\""));
    // The pair is replaced before the single characters, so a CR LF becomes one \n rather than
    // two.
    escaped.replace(QLatin1String("\r\n"), QLatin1String("\\n"));
    escaped.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    escaped.replace(QLatin1Char('\r'), QLatin1String("\\n"));
    return escaped;
}

QString HostApp::appleScriptCommand(const QString& script, const QString& undoName) const
{
    const QString quoted = QLatin1Char('"') + appleScriptEscaped(script) + QLatin1Char('"');
    // indesign gets the undo name as a second escaped literal, afterEffects uses its own verb, and
    // the other three share the do javascript of the final return.
    switch (m_value) {
    case indesign:
        return QStringLiteral("do script ") + quoted
            + QStringLiteral(" language javascript undo mode entire script undo name \"") + appleScriptEscaped(undoName)
            + QLatin1Char('"');
    case afterEffects:
        return QStringLiteral("DoScript ") + quoted;
    case photoshop:
    case illustrator:
    case davinciResolve:
        break;
    }
    return QStringLiteral("do javascript ") + quoted;
}

size_t qHash(HostApp host, size_t seed)
{
    // Hashes the enum's integer, matching operator==, which compares only the value.
    return qHash(static_cast<int>(host.value()), seed);
}
