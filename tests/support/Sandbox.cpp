/*
 * Builds a private environment for one test inside a temporary folder that removes itself: home,
 * the XDG folders, a fontconfig cache folder, a runtime folder and a temporary folder, with the
 * process environment pointed into it. Every variable is changed through setVariable or
 * unsetVariable, which record the value a name had before the sandbox first touched it, so the
 * destructor can put it back. Each change of font configuration is followed by
 * FontConfig::reinitialize and then settleFontConfiguration, so cache writes asked for finish
 * before the test or the next sandbox goes on. It also names fixture fonts and copies or links
 * them into its folders.
 */
#include "Sandbox.h"

#include "platform/Localization.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "platform/FontConfig.h"

#include <optional>

#ifndef GLYPHORA_FIXTURES_DIR
#error "GLYPHORA_FIXTURES_DIR must name tests/fixtures"
#endif

Sandbox::Sandbox(const QStringList& fontFolders)
    : m_dir(std::make_unique<QTemporaryDir>())
{
    m_dir->setAutoRemove(true);
    for (const char* folder : { "home", "home/.local/share", "home/.cache", "home/.config", "home/.local/state",
             "xdg-data-dirs", "fontconfig-cache", "runtime", "tmp" })
        QDir().mkpath(path(QString::fromLatin1(folder)));
    // The XDG base directory specification asks the runtime folder to be reachable by its owner
    // only, which is mode 0700 here.
    QFile::setPermissions(
        path(QStringLiteral("runtime")), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    setVariable("HOME", home().toUtf8());
    setVariable("XDG_DATA_HOME", dataHome().toUtf8());
    setVariable("XDG_CACHE_HOME", path(QStringLiteral("home/.cache")).toUtf8());
    setVariable("XDG_CONFIG_HOME", path(QStringLiteral("home/.config")).toUtf8());
    setVariable("XDG_STATE_HOME", path(QStringLiteral("home/.local/state")).toUtf8());
    setVariable("XDG_RUNTIME_DIR", path(QStringLiteral("runtime")).toUtf8());
    // The program's temporary folders (downloads) and what it clears there stay inside too.
    setVariable("TMPDIR", path(QStringLiteral("tmp")).toUtf8());
    // fontconfig's <dir prefix="xdg"> also expands every XDG_DATA_DIRS entry: keep those inside too.
    setVariable("XDG_DATA_DIRS", path(QStringLiteral("xdg-data-dirs")).toUtf8());
    setVariable("XDG_CONFIG_DIRS", path(QStringLiteral("xdg-data-dirs")).toUtf8());
    unsetVariable("DISPLAY");
    unsetVariable("WAYLAND_DISPLAY");
    Localization::setInterfaceLanguage(Localization::Language::French);
    // Called last: the configuration it writes names home() and dataHome(), and the fontconfig
    // reload must see the XDG variables set above.
    setFontFolders(fontFolders);
}

// The temporary folder is a member, so it still exists while the body below restores the variables
// and waits for fontconfig; it is removed only afterwards.
Sandbox::~Sandbox()
{
    // Each name is stored once, so each variable goes back to its value from before the sandbox,
    // or is unset if it had none; a variable that was set but empty is set back to empty.
    for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it) {
        if (it->second)
            qputenv(it->first.constData(), *it->second);
        else
            qunsetenv(it->first.constData());
    }
    // Reloads fontconfig from the configuration the restored variables name again.
    FontConfig::reinitialize();
    // No writer of this sandbox's caches outlives it, to write where the next test looks.
    settleFontConfiguration();
}

void Sandbox::settleFontConfiguration()
{
    // The lock is passed without being taken (defer_lock). The result of FontConfig::complete is
    // dropped because only the wait matters.
    std::unique_lock lock(FontConfig::mutex(), std::defer_lock);
    (void)FontConfig::complete(lock);
}

void Sandbox::remember(const char* name)
{
    // Only the first call for a name records it. FONTCONFIG_FILE, which is set again on every
    // setFontFolders, is therefore restored to the value it had before the sandbox, not to the
    // sandbox's earlier file.
    const bool known
        = std::any_of(m_saved.begin(), m_saved.end(), [name](const auto& saved) { return saved.first == name; });
    if (!known)
        m_saved.emplace_back(name, qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt);
}

void Sandbox::setVariable(const char* name, const QByteArray& value)
{
    remember(name);
    qputenv(name, value);
}

void Sandbox::unsetVariable(const char* name)
{
    remember(name);
    qunsetenv(name);
}

QString Sandbox::root() const
{
    return m_dir->path();
}
QString Sandbox::home() const
{
    return path(QStringLiteral("home"));
}
QString Sandbox::dataHome() const
{
    return path(QStringLiteral("home/.local/share"));
}
// Plain joining with no cleaning: path("") gives the root followed by "/".
QString Sandbox::path(const QString& relative) const
{
    return m_dir->path() + QLatin1Char('/') + relative;
}
QString Sandbox::fontconfigFile() const
{
    return m_fontconfigFile;
}

void Sandbox::setFontFolders(const QStringList& folders)
{
    // Folder names go into XML text, so for example "&" becomes "&amp;".
    auto escape = [](const QString& text) { return text.toHtmlEscaped(); };
    QString config = QStringLiteral(
        "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n<fontconfig>\n");
    // Relative folders are made absolute against the current working directory.
    for (const QString& folder : folders)
        config += QStringLiteral("  <dir>%1</dir>\n").arg(escape(QFileInfo(folder).absoluteFilePath()));
    // The user font folders of the sandbox, as a desktop configuration would list them.
    config += QStringLiteral("  <dir>%1</dir>\n").arg(escape(dataHome() + QStringLiteral("/fonts")));
    config += QStringLiteral("  <dir>%1</dir>\n").arg(escape(home() + QStringLiteral("/.fonts")));
    // Caches are written inside the sandbox, so they go away with it.
    config += QStringLiteral("  <cachedir>%1</cachedir>\n").arg(escape(path(QStringLiteral("fontconfig-cache"))));
    config += QStringLiteral("</fontconfig>\n");

    m_fontconfigFile = path(QStringLiteral("fonts.conf"));
    QFile file(m_fontconfigFile);
    // If the file cannot be opened, nothing is written, but the variables below still name it.
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(config.toUtf8());
    file.close();
    setVariable("FONTCONFIG_FILE", m_fontconfigFile.toUtf8());
    // FONTCONFIG_PATH points at the root, the folder that holds fonts.conf.
    setVariable("FONTCONFIG_PATH", root().toUtf8());
    // The variables are set before the reload so that it reads the new file. The settle comes
    // after it so that the caches for these folders exist before the test starts.
    FontConfig::reinitialize();
    settleFontConfiguration();
}

QString Sandbox::fixturesFolder()
{
    return QStringLiteral(GLYPHORA_FIXTURES_DIR);
}

QString Sandbox::fixture(const QString& name)
{
    // For example, fixture("A.otf") gives the fixtures folder followed by "/fonts/A.otf".
    return fixturesFolder() + QStringLiteral("/fonts/") + name;
}

QString Sandbox::copyFixtures(const QString& folderName, const QStringList& fixtureNames) const
{
    const QString folder = path(folderName);
    QDir().mkpath(folder);
    for (const QString& name : fixtureNames)
        QFile::copy(fixture(name), folder + QLatin1Char('/') + QFileInfo(name).fileName());
    return folder;
}

QString Sandbox::linkFonts(const QString& folderName, const QStringList& files) const
{
    const QString folder = path(folderName);
    QDir().mkpath(folder);
    for (const QString& file : files)
        QFile::link(file, folder + QLatin1Char('/') + QFileInfo(file).fileName());
    return folder;
}
