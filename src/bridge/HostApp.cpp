#include "bridge/HostApp.h"

#include <QHashFunctions>

QList<HostApp> HostApp::allCases()
{
    return {photoshop, illustrator, indesign, afterEffects, davinciResolve};
}

std::optional<HostApp> HostApp::fromRawValue(const QString& rawValue)
{
    for (const HostApp host : allCases()) {
        if (host.rawValue() == rawValue)
            return host;
    }
    return std::nullopt;
}

QString HostApp::rawValue() const
{
    switch (m_value) {
    case photoshop: return QStringLiteral("photoshop");
    case illustrator: return QStringLiteral("illustrator");
    case indesign: return QStringLiteral("indesign");
    case afterEffects: return QStringLiteral("afterEffects");
    case davinciResolve: break;
    }
    return QStringLiteral("davinciResolve");
}

QString HostApp::displayName() const
{
    switch (m_value) {
    case photoshop: return QStringLiteral("Photoshop");
    case illustrator: return QStringLiteral("Illustrator");
    case indesign: return QStringLiteral("InDesign");
    case afterEffects: return QStringLiteral("After Effects");
    case davinciResolve: break;
    }
    return QStringLiteral("DaVinci Resolve");
}

size_t qHash(HostApp host, size_t seed)
{
    return qHash(static_cast<int>(host.value()), seed);
}
