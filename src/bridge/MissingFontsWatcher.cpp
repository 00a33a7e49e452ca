/*
 * Polls the frontmost Photoshop, Illustrator or InDesign for newly opened documents and the fonts
 * they use. start() connects to workspace activations, and each activation goes through
 * frontmostChanged(). That raises the generation, cancels the pending timer and starts tick() for
 * a polled host. tick() polls unless the setting is stored false, then reschedules itself, and a
 * generation that no longer matches ends the chain. poll() compares document names with m_seen,
 * runs the host's used-fonts script on the new names, parses the reply and awaits the handler.
 */
#include "bridge/MissingFontsWatcher.h"

#include "bridge/HostBridge.h"
#include "platform/MainThread.h"
#include "platform/Settings.h"
#include "platform/Text.h"

#include <QHashFunctions>
#include <QPointer>

#include <algorithm>
#include <exception>

namespace {

const QString kDocumentNamesPlaceholder = QStringLiteral("__DOCNAMES__");
// Written into the scripts as it stands: it names the change in the host's undo history.
const QString kUndoName = QStringLiteral("Glyphora");

QString bundleIDOf(HostApp host)
{
    // The host must list at least one bundle ID; the first one is used.
    return host.bundleIDs().first();
}

} // namespace

// has_value() is hashed next to each value so that an absent family and an empty one hash apart,
// as operator== tells them apart.
size_t qHash(const MissingFontsWatcher::UsedFont& font, size_t seed)
{
    return qHashMulti(seed, font.postScriptName, font.family.value_or(QString()), font.family.has_value(),
        font.style.value_or(QString()), font.style.has_value());
}

QList<HostApp> MissingFontsWatcher::polledHosts()
{
    return { HostApp::photoshop, HostApp::illustrator, HostApp::indesign };
}

MissingFontsWatcher::MissingFontsWatcher(Workspace& workspace, AppleEventRunner& runner, const HostBridge& bridge,
    Scheduler& scheduler, Settings& settings, QObject* parent)
    : QObject(parent)
    , m_workspace(workspace)
    , m_runner(runner)
    , m_bridge(bridge)
    , m_scheduler(scheduler)
    , m_settings(settings)
{
    GLYPHORA_ASSERT_MAIN_THREAD();
}

MissingFontsWatcher::~MissingFontsWatcher()
{
    // Zero means no timer is pending.
    if (m_nextPoll != 0)
        m_scheduler.cancel(m_nextPoll);
}

std::optional<HostApp> MissingFontsWatcher::hostOf(const std::optional<Workspace::Application>& application)
{
    if (!application || !application->bundleID)
        return std::nullopt;
    return HostApp::fromBundleID(*application->bundleID);
}

void MissingFontsWatcher::start(Handler handler)
{
    GLYPHORA_ASSERT_MAIN_THREAD();
    m_handler = std::move(handler);
    // The connection is made once; later calls only replace the handler and look at the frontmost
    // application again.
    if (!m_observing) {
        m_observing = true;
        connect(&m_workspace, &Workspace::applicationActivated, this,
            [this](const Workspace::Application& application) { frontmostChanged(hostOf(application)); });
    }
    frontmostChanged(hostOf(m_workspace.frontmostApplication()));
}

void MissingFontsWatcher::frontmostChanged(std::optional<HostApp> host)
{
    // A tick already under way sees the new generation after its poll and schedules nothing. For
    // example, a tick started at generation 4 finds 5 and stops.
    ++m_generation;
    if (m_nextPoll != 0) {
        m_scheduler.cancel(m_nextPoll);
        m_nextPoll = 0;
    }
    m_pollingHost.reset();
    // Any other application, including After Effects and Resolve, leaves the watcher idle with no
    // polling host.
    if (!host || !polledHosts().contains(*host))
        return;
    m_pollingHost = host;
    // The task is not awaited: tick runs on its own and schedules the next one itself.
    tick(m_generation, *host);
}

QCoro::Task<> MissingFontsWatcher::tick(quint64 generation, HostApp host)
{
    // The watcher may be destroyed while a poll is suspended, so every step after an await checks
    // self first.
    QPointer<MissingFontsWatcher> self(this);
    // Only a stored false turns the watcher off; it keeps looping so that turning it on again resumes
    // within one interval.
    if (m_settings.boolean(QLatin1String(kSettingKey)) != std::optional(false)) {
        // A failing poll is logged and swallowed, so the loop still schedules its next tick.
        try {
            co_await poll(host);
        } catch (const std::exception& error) {
            qWarning("Looking for the fonts of open documents failed: %s", error.what());
        }
    }
    if (!self || generation != m_generation)
        co_return;
    // The callback captures the guarded pointer, not this, and checks the generation again before
    // starting the next tick.
    m_nextPoll = m_scheduler.schedule(kPollInterval, [self, generation, host] {
        if (!self || generation != self->m_generation)
            return;
        self->m_nextPoll = 0;
        self->tick(generation, host);
    });
}

QCoro::Task<> MissingFontsWatcher::poll(HostApp host)
{
    QPointer<MissingFontsWatcher> self(this);
    // When the host does not answer, m_seen is left as it was, so the next successful poll still
    // compares with the last successful one.
    const std::optional<QSet<QString>> current = co_await documentNames(host);
    if (!self || !current)
        co_return;
    // A host never polled gives an empty set, so every document open at its first successful poll
    // counts as fresh.
    const QSet<QString> previous = m_seen.value(host);
    QStringList fresh;
    for (const QString& name : *current) {
        if (!previous.contains(name))
            fresh.append(name);
    }
    // A document closed and opened again counts as new.
    m_seen.insert(host, *current);
    if (fresh.isEmpty())
        co_return;

    // m_seen already holds these names, so documents whose fonts cannot be read here are not asked
    // about again.
    const QList<UsedFont> fonts = co_await usedFonts(host, fresh);
    if (!self || fonts.isEmpty() || !m_handler)
        co_return;
    std::sort(fresh.begin(), fresh.end(), Text::plainLess);
    // A copy: the handler may be replaced while it runs.
    const Handler handler = m_handler;
    co_await handler(fonts, fresh, host);
}

QString MissingFontsWatcher::documentNamesSource(HostApp host)
{
    return QStringLiteral("with timeout of 3 seconds\n    tell application id \"") + bundleIDOf(host)
        + QStringLiteral("\" to get name of every document\nend timeout");
}

QCoro::Task<std::optional<QSet<QString>>> MissingFontsWatcher::documentNames(HostApp host)
{
    const AppleEventRunner::Outcome outcome = co_await m_runner.run(documentNamesSource(host), true);
    if (!outcome.isSuccess())
        co_return std::nullopt;
    // Empty lines are dropped, and two documents with the same name collapse into one entry of the
    // set.
    const QStringList names = outcome.text().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    co_return QSet<QString>(names.cbegin(), names.cend());
}

std::optional<QString> MissingFontsWatcher::usedFontsSource(HostApp host, const QStringList& documents) const
{
    GLYPHORA_ASSERT_MAIN_THREAD();
    // The script is "<scriptName>-fonts.jsx", found by the bridge in its "bridge" folder first,
    // then in the resources folder.
    const auto path = m_bridge.scriptURL(host.scriptName() + QStringLiteral("-fonts"), QStringLiteral("jsx"));
    if (!path)
        return std::nullopt;
    const auto script = HostBridge::readScript(*path);
    if (!script)
        return std::nullopt;
    // The names reach the script as one string literal, escaped as every value the bridge writes into a
    // script: a name cannot end the literal, whatever quotes, backslashes or line breaks it holds.
    const QString filled
        = HostBridge::filled(*script, { { kDocumentNamesPlaceholder, documents.join(QLatin1Char('\n')) } });
    return QStringLiteral("with timeout of 60 seconds\n    tell application id \"") + bundleIDOf(host)
        + QStringLiteral("\"\n        ") + host.appleScriptCommand(filled, kUndoName)
        + QStringLiteral("\n    end tell\nend timeout");
}

QCoro::Task<QList<MissingFontsWatcher::UsedFont>> MissingFontsWatcher::usedFonts(HostApp host, QStringList documents)
{
    const std::optional<QString> source = usedFontsSource(host, documents);
    if (!source)
        co_return QList<UsedFont>();
    const AppleEventRunner::Outcome outcome = co_await m_runner.run(*source, false);
    // Any reply not starting with "OK|" gives no fonts; mid(3) drops those three characters.
    if (!outcome.isSuccess() || !outcome.text().startsWith(QLatin1String("OK|")))
        co_return QList<UsedFont>();
    co_return parse(outcome.text().mid(3));
}

QList<MissingFontsWatcher::UsedFont> MissingFontsWatcher::parse(const QString& body)
{
    QList<UsedFont> fonts;
    QSet<UsedFont> met;
    for (const QString& line : body.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        // split() always returns at least one field, so at(0) exists even for a line without tabs.
        const QStringList fields = line.split(QLatin1Char('\t'));
        // Trimming takes a carriage return too: a reply with CRLF line ends names the same fonts.
        const QString postScriptName = fields.at(0).trimmed();
        std::optional<QString> family;
        std::optional<QString> style;
        if (fields.size() > 1 && !fields.at(1).trimmed().isEmpty())
            family = fields.at(1).trimmed();
        if (fields.size() > 2 && !fields.at(2).trimmed().isEmpty())
            style = fields.at(2).trimmed();
        // A line needs a PostScript name or a family. "\tArial" keeps family Arial with an empty
        // PostScript name, while "\t\tBold" is dropped.
        if (postScriptName.isEmpty() && !family)
            continue;
        UsedFont font { postScriptName, family, style };
        // The set gives the duplicate test, while the list keeps the order of first appearances.
        if (met.contains(font))
            continue;
        met.insert(font);
        fonts.append(std::move(font));
    }
    return fonts;
}
