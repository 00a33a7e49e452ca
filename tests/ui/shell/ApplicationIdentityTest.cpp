// What the desktop knows the program by: the names and icon the program gives itself, the desktop entry
// and the AppStream metadata that name it back, and an install into a throw-away prefix that holds them,
// checked by the desktop's own validators.
#include "ui/shell/ApplicationIdentity.h"

#include "Eventually.h"
#include "Sandbox.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QStandardPaths>
#include <QTextStream>
#include <QXmlStreamReader>

namespace {

// One id names the desktop entry, the icon, the metainfo file and
// QGuiApplication::desktopFileName, as the tests below check.
const QString kDesktopId = QLatin1String(ApplicationIdentity::kDesktopId);

// exitCode stays -1 when the tool did not finish within kEventuallyMs or crashed, so a timeout
// reads as a failed run; output is then empty.
struct ToolRun {
    int exitCode = -1;
    QString output; // standard output and error together
};

ToolRun run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    // Merged channels let one readAll carry the tool's errors along with its output, for the
    // failure messages.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    ToolRun result;
    if (!process.waitForFinished(kEventuallyMs) || process.exitStatus() != QProcess::NormalExit)
        return result;
    result.exitCode = process.exitCode();
    result.output = QString::fromUtf8(process.readAll());
    return result;
}

// The keys of the [Desktop Entry] group, localised keys under their full name ("GenericName[fr]").
QHash<QString, QString> desktopEntry(const QString& path)
{
    QHash<QString, QString> keys;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return keys;
    QTextStream stream(&file);
    bool inEntry = false;
    while (!stream.atEnd()) {
        const QString line = stream.readLine().trimmed();
        // A group header turns collection on only for [Desktop Entry], so keys of any later group
        // are ignored.
        if (line.startsWith(QLatin1Char('['))) {
            inEntry = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        // equals > 0 drops lines with no '=' (indexOf gives -1) and lines that start with '='.
        // "Name = Value" gives key "Name" and value "Value", and a repeated key keeps its last
        // value.
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (inEntry && equals > 0 && !line.startsWith(QLatin1Char('#')))
            keys.insert(line.left(equals).trimmed(), line.mid(equals + 1).trimmed());
    }
    return keys;
}

// The first element at each path of a metadata file ("component/releases/release"), with its text (of the
// untranslated element, the one without xml:lang) and its attributes.
struct XmlElement {
    QString text;
    QXmlStreamAttributes attributes;
};

QHash<QString, XmlElement> xmlElements(const QString& path)
{
    QHash<QString, XmlElement> elements;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return elements;
    QXmlStreamReader reader(&file);
    // names is the stack of open element names; joined with '/' it gives the path key, so
    // component, releases, release becomes "component/releases/release".
    QStringList names;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            names.append(reader.name().toString());
            const QString key = names.join(QLatin1Char('/'));
            // An entry is created only for the first element at a path that has no xml:lang, so a
            // translated element never gets its own entry.
            if (!elements.contains(key) && !reader.attributes().hasAttribute(QStringLiteral("xml:lang")))
                elements.insert(key, XmlElement { QString(), reader.attributes() });
        } else if (reader.isCharacters() && !names.isEmpty()) {
            // Character data is trimmed and appended to the entry for the current path, if that
            // path has one.
            auto found = elements.find(names.join(QLatin1Char('/')));
            if (found != elements.end())
                found->text += reader.text().toString().trimmed();
        } else if (reader.isEndElement() && !names.isEmpty()) {
            // Closing an element pops its name, so the path matches the parent again.
            names.removeLast();
        }
    }
    // A parse error returns an empty map, so every lookup yields empty text and attributes rather
    // than half a file.
    return reader.hasError() ? QHash<QString, XmlElement>() : elements;
}

// The application's names and icon, put back as they were: other tests of this program run after.
class IdentityRestorer {
public:
    // Captures the process-wide names, version, desktop file name and icon before
    // ApplicationIdentity::apply changes them.
    IdentityRestorer()
        : m_organization(QCoreApplication::organizationName())
        , m_application(QCoreApplication::applicationName())
        , m_version(QCoreApplication::applicationVersion())
        , m_desktopFile(QGuiApplication::desktopFileName())
        , m_icon(QApplication::windowIcon())
    {
    }
    // Restoring in the destructor brings the values back even when an ASSERT returns early from
    // the test.
    ~IdentityRestorer()
    {
        QCoreApplication::setOrganizationName(m_organization);
        QCoreApplication::setApplicationName(m_application);
        QCoreApplication::setApplicationVersion(m_version);
        QGuiApplication::setDesktopFileName(m_desktopFile);
        QApplication::setWindowIcon(m_icon);
    }

private:
    QString m_organization, m_application, m_version, m_desktopFile;
    QIcon m_icon;
};

} // namespace

TEST(ApplicationIdentity, theProgramNamesItselfAsItsDesktopEntryNamesIt)
{
    // Built before apply, so it records the values the other tests expect.
    IdentityRestorer restorer;
    ApplicationIdentity::apply(*qApp);
    EXPECT_EQ(QGuiApplication::desktopFileName(), kDesktopId);
    EXPECT_EQ(QCoreApplication::applicationVersion(), QStringLiteral(GLYPHORA_VERSION));
    // The window icon draws at the sizes the title bar and the tray ask for, without an icon theme.
    for (const int size : { 16, 22, 32, 64 }) {
        const QImage image = QApplication::windowIcon().pixmap(size, size).toImage();
        ASSERT_EQ(image.size(), QSize(size, size)) << size;
        EXPECT_GT(qAlpha(image.pixel(size / 2, size / 2)), 0) << size;
    }

    // The entry is read from the source resources, so this test needs no install.
    const QHash<QString, QString> entry
        = desktopEntry(QStringLiteral(GLYPHORA_RESOURCES_DIR "/desktop/") + kDesktopId + QStringLiteral(".desktop"));
    EXPECT_EQ(entry.value(QStringLiteral("Name")), QStringLiteral("Glyphora"));
    EXPECT_EQ(entry.value(QStringLiteral("Icon")), kDesktopId);
    EXPECT_EQ(entry.value(QStringLiteral("Exec")), QStringLiteral("glyphora"));
    // On X11 the window's class is the application name: the entry's StartupWMClass matches the window.
    EXPECT_EQ(entry.value(QStringLiteral("StartupWMClass")), QCoreApplication::applicationName());
    EXPECT_EQ(entry.value(QStringLiteral("Categories")), QStringLiteral("Graphics;Utility;"));
    EXPECT_FALSE(entry.value(QStringLiteral("GenericName")).isEmpty());
    EXPECT_FALSE(entry.value(QStringLiteral("GenericName[fr]")).isEmpty());
}

TEST(ApplicationIdentity, anInstallHoldsTheProgramItsScriptsAndTheDesktopFilesThatValidate)
{
    // Both validators must be on PATH; without them the test fails rather than skipping.
    for (const char* tool : { "desktop-file-validate", "appstreamcli" })
        ASSERT_FALSE(QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
            << tool << " is missing: make installs it";
    Sandbox sandbox;
    const QString prefix = sandbox.path(QStringLiteral("prefix"));
    // Runs cmake --install on the build directory into a prefix inside the sandbox, so the install
    // stays away from system paths.
    const ToolRun install = run(QStringLiteral(GLYPHORA_CMAKE_COMMAND),
        { QStringLiteral("--install"), QStringLiteral(GLYPHORA_BUILD_DIR), QStringLiteral("--prefix"), prefix });
    ASSERT_EQ(install.exitCode, 0) << install.output.toStdString();

    const QFileInfo program(prefix + QStringLiteral("/bin/glyphora"));
    EXPECT_TRUE(program.isFile() && program.isExecutable());
    // Every file in the source bridge folder must be installed; requiring resolve.py keeps an
    // empty listing from passing.
    const QStringList scripts = QDir(QStringLiteral(GLYPHORA_RESOURCES_DIR "/bridge")).entryList(QDir::Files);
    ASSERT_TRUE(scripts.contains(QStringLiteral("resolve.py")));
    for (const QString& script : scripts)
        EXPECT_TRUE(QFileInfo::exists(prefix + QStringLiteral("/share/glyphora/bridge/") + script))
            << script.toStdString();
    const QString desktopFile
        = prefix + QStringLiteral("/share/applications/") + kDesktopId + QStringLiteral(".desktop");
    const QString icon
        = prefix + QStringLiteral("/share/icons/hicolor/scalable/apps/") + kDesktopId + QStringLiteral(".svg");
    const QString metainfo = prefix + QStringLiteral("/share/metainfo/") + kDesktopId + QStringLiteral(".metainfo.xml");
    for (const QString& file : { desktopFile, icon, metainfo })
        ASSERT_TRUE(QFileInfo(file).isFile()) << file.toStdString();

    const ToolRun desktop = run(QStringLiteral("desktop-file-validate"), { desktopFile });
    EXPECT_EQ(desktop.exitCode, 0) << desktop.output.toStdString();
    // Beyond the exit code, any "error" or "warning" in the merged output fails the test.
    EXPECT_FALSE(desktop.output.contains(QLatin1String("error"))) << desktop.output.toStdString();
    EXPECT_FALSE(desktop.output.contains(QLatin1String("warning"))) << desktop.output.toStdString();
    const ToolRun appstream
        = run(QStringLiteral("appstreamcli"), { QStringLiteral("validate"), QStringLiteral("--no-net"), metainfo });
    EXPECT_EQ(appstream.exitCode, 0) << appstream.output.toStdString();

    // The metadata names the entry and the program, and lists this version among its releases.
    const QHash<QString, XmlElement> component = xmlElements(metainfo);
    EXPECT_EQ(component.value(QStringLiteral("component/id")).text, kDesktopId);
    EXPECT_EQ(component.value(QStringLiteral("component/launchable")).text, kDesktopId + QStringLiteral(".desktop"));
    // The binary the metadata names must match the installed program's file name.
    EXPECT_EQ(component.value(QStringLiteral("component/provides/binary")).text, program.fileName());
    // xmlElements keeps only the first release element, so this version must be listed first and
    // must carry a date.
    const QXmlStreamAttributes release = component.value(QStringLiteral("component/releases/release")).attributes;
    EXPECT_EQ(release.value(QStringLiteral("version")).toString(), QStringLiteral(GLYPHORA_VERSION));
    EXPECT_FALSE(release.value(QStringLiteral("date")).isEmpty());
    EXPECT_FALSE(component.value(QStringLiteral("component/screenshots/screenshot/caption")).text.isEmpty());
    // The content rating must declare the OARS 1.1 scheme in its type attribute.
    EXPECT_EQ(component.value(QStringLiteral("component/content_rating")).attributes.value(QStringLiteral("type")),
        QStringLiteral("oars-1.1"));
}
