#pragma once

#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

// A private world for one test: HOME and every XDG folder inside a temporary folder, a hermetic
// fontconfig configuration that sees only the given font folders (plus the sandbox's own user font
// folders), a fixed interface language (French, the source texts), no display of the user's session (a
// test that needs one starts its own). The previous environment is restored when the sandbox goes away.
class Sandbox {
public:
    explicit Sandbox(const QStringList& fontFolders = {});
    ~Sandbox();
    Sandbox(const Sandbox&) = delete;
    Sandbox& operator=(const Sandbox&) = delete;

    QString root() const;
    QString home() const;
    QString dataHome() const;
    QString path(const QString& relative) const; // root()/relative

    // Replaces the fontconfig configuration with one listing these folders and reloads fontconfig, once
    // the caches its build asked for are written: the test starts from caches that speak for its folders.
    void setFontFolders(const QStringList& folders);

    // The program's configuration once every cache write asked for so far is done (FontConfig::complete).
    static void settleFontConfiguration();
    QString fontconfigFile() const;

    // The committed fixture fonts folder, and one fixture file by name.
    static QString fixturesFolder();
    static QString fixture(const QString& name);
    // Copies fixture fonts into a fresh folder of the sandbox and returns that folder.
    QString copyFixtures(const QString& folderName, const QStringList& fixtureNames) const;
    // Links font files (the system's, as a desktop has them) into a fresh folder of the sandbox and returns
    // that folder.
    QString linkFonts(const QString& folderName, const QStringList& files) const;

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::vector<std::pair<QByteArray, std::optional<QByteArray>>> m_saved;
    QString m_fontconfigFile;
    void setVariable(const char* name, const QByteArray& value);
    void unsetVariable(const char* name);
    void remember(const char* name);
};
