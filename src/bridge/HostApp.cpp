#include "bridge/HostApp.h"

#include <QCoreApplication>
#include <QHashFunctions>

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

QString HostApp::rawValue() const
{
    switch (m_value) {
    case photoshop:
        return QStringLiteral("photoshop");
    case illustrator:
        return QStringLiteral("illustrator");
    case indesign:
        return QStringLiteral("indesign");
    case afterEffects:
        return QStringLiteral("afterEffects");
    case davinciResolve:
        break;
    }
    return QStringLiteral("davinciResolve");
}

QString HostApp::displayName() const
{
    switch (m_value) {
    case photoshop:
        return QStringLiteral("Photoshop");
    case illustrator:
        return QStringLiteral("Illustrator");
    case indesign:
        return QStringLiteral("InDesign");
    case afterEffects:
        return QStringLiteral("After Effects");
    case davinciResolve:
        break;
    }
    return QStringLiteral("DaVinci Resolve");
}

QStringList HostApp::bundleIDs() const
{
    switch (m_value) {
    case photoshop:
        return { QStringLiteral("com.adobe.Photoshop") };
    case illustrator:
        return { QStringLiteral("com.adobe.illustrator") };
    case indesign:
        return { QStringLiteral("com.adobe.InDesign") };
    case afterEffects:
        return { QStringLiteral("com.adobe.AfterEffects.application") };
    case davinciResolve:
        break;
    }
    return { QStringLiteral("com.blackmagic-design.DaVinciResolve"),
        QStringLiteral("com.blackmagic-design.DaVinciResolveStudio") };
}

QString HostApp::scriptName() const
{
    switch (m_value) {
    case photoshop:
        return QStringLiteral("photoshop");
    case illustrator:
        return QStringLiteral("illustrator");
    case indesign:
        return QStringLiteral("indesign");
    case afterEffects:
        return QStringLiteral("aftereffects");
    case davinciResolve:
        break;
    }
    return QStringLiteral("resolve");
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
    case davinciResolve:
        break;
    }
    return QCoreApplication::translate("HostApp", "titres Text+ sélectionnés, ou celui sous la tête de lecture");
}

QString HostApp::appleScriptEscaped(const QString& text)
{
    QString escaped = text;
    escaped.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    escaped.replace(QLatin1Char('"'), QLatin1String("\\\""));
    escaped.replace(QLatin1String("\r\n"), QLatin1String("\\n"));
    escaped.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    escaped.replace(QLatin1Char('\r'), QLatin1String("\\n"));
    return escaped;
}

QString HostApp::appleScriptCommand(const QString& script, const QString& undoName) const
{
    const QString quoted = QLatin1Char('"') + appleScriptEscaped(script) + QLatin1Char('"');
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
    return qHash(static_cast<int>(host.value()), seed);
}
