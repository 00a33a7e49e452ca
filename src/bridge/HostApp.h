#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// One of the host applications a face can be applied to, with everything fixed about it. The live
// questions (installed, running, icon, the host to target) are HostApps', over the workspace.
class HostApp {
public:
    // The order is the order of allCases().
    enum Value { photoshop, illustrator, indesign, afterEffects, davinciResolve };

    constexpr HostApp(Value value)
        : m_value(value)
    {
    }

    static QList<HostApp> allCases();
    // Exactly one of the five raw values, case-sensitive; nothing otherwise.
    static std::optional<HostApp> fromRawValue(const QString& rawValue);
    // The first host, in case order, whose bundle identifiers hold this one (exact, case-sensitive).
    static std::optional<HostApp> fromBundleID(const QString& bundleID);

    constexpr Value value() const { return m_value; }
    QString rawValue() const;
    // A product name, shown verbatim and never translated.
    QString displayName() const;
    // Never empty; the first one addresses the host's scripts.
    QStringList bundleIDs() const;
    // The base name of the host's scripts ("aftereffects" is all lower case, unlike its raw value).
    QString scriptName() const;
    // What the host applies a face to, localised.
    QString selectionHint() const;
    // Whether the host exists for Linux at all: DaVinci Resolve does; Adobe's four applications do not.
    constexpr bool runsOnLinux() const { return m_value == davinciResolve; }
    // The one host that runs here: the application a text names when it tells the user which to use.
    static constexpr HostApp runningHere() { return davinciResolve; }

    // The command that makes this host run a script: the script as one AppleScript string (backslash and
    // double quote escaped, every line break written as \n), in the host's own verb. Only InDesign takes
    // the undo name.
    QString appleScriptCommand(const QString& script, const QString& undoName) const;
    // The AppleScript string-literal escape used by the command, without the surrounding quotes.
    static QString appleScriptEscaped(const QString& text);

    constexpr bool operator==(const HostApp& other) const = default;

private:
    Value m_value;
};

size_t qHash(HostApp host, size_t seed = 0);
