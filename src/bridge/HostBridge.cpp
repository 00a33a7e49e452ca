/*
 * Applies a face in a host and turns the host's reply into an ApplyResult. For most hosts apply
 * loads the host's script template, fills its placeholders with escaped literals, wraps it in an
 * AppleScript tell block and hands it to the AppleEventRunner. For davinciResolve, applyInResolve
 * starts a Python script through the process runner instead. Both paths end in interpret, which
 * reads the reply's OK| or ERR| form and passes coded messages through describe. An optional
 * preflight hook may abort first or report an activation, which adds a wait and one retry.
 */
#include "bridge/HostBridge.h"

#include "bridge/HostApps.h"
#include "platform/Guarded.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QRegularExpression>
#include <QStringDecoder>

#include <exception>

namespace {

// Placeholders the templates carry; filled replaces each with an escaped literal.
const QString kPostScriptPlaceholder = QStringLiteral("__PSNAME__");
const QString kUndoPlaceholder = QStringLiteral("__UNDO_NAME__");
// A reply containing this code after a fresh activation triggers the single retry in apply.
const QString kUnknownFontCode = QStringLiteral("@UNKNOWN_FONT");

// Outcome codes that interpret turns into the not-authorized and not-running results; any other
// failure code keeps the outcome's message.
constexpr int kNotAuthorized = -1743;
constexpr int kNotRunning = -600;
constexpr int kConnectionInvalid = -609;

// An optional sign then decimal digits, as a 64-bit integer; nothing for anything else.
std::optional<qint64> decimal(const QString& text)
{
    qsizetype i = 0;
    // A lone sign, or empty text, has no digits and yields nothing.
    if (i < text.size() && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-')))
        ++i;
    if (i == text.size())
        return std::nullopt;
    // Only ASCII digits pass the hand check; toLongLong then reports overflow, as for twenty
    // nines, and that yields nothing too.
    for (qsizetype j = i; j < text.size(); ++j) {
        if (text[j] < QLatin1Char('0') || text[j] > QLatin1Char('9'))
            return std::nullopt;
    }
    bool ok = false;
    const qint64 value = text.toLongLong(&ok, 10);
    return ok ? std::optional(value) : std::nullopt;
}

} // namespace

HostBridge::HostBridge(
    HostApps& hosts, AppleEventRunner& runner, Scheduler& scheduler, QString resourcesFolder, QObject* parent)
    : QObject(parent)
    , m_hosts(hosts)
    , m_runner(runner)
    , m_scheduler(scheduler)
    , m_processes(scheduler)
    , m_resourcesFolder(std::move(resourcesFolder))
{
}

QString HostBridge::defaultResourcesFolder()
{
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../share/glyphora"));
}

std::optional<QString> HostBridge::scriptURL(const QString& name, const QString& extension) const
{
    const QString file = name + QLatin1Char('.') + extension;
    // The bridge subfolder is tried before the resources root, so a file there wins over one of
    // the same name at the root.
    for (const QString& candidate :
        { m_resourcesFolder + QStringLiteral("/bridge/") + file, m_resourcesFolder + QLatin1Char('/') + file }) {
        if (QFileInfo(candidate).isFile())
            return candidate;
    }
    return std::nullopt;
}

std::optional<QString> HostBridge::loadScript(HostApp host) const
{
    const auto path = scriptURL(host.scriptName(), QStringLiteral("jsx"));
    if (!path)
        return std::nullopt;
    return readScript(*path);
}

std::optional<QString> HostBridge::readScript(const QString& path)
{
    // A template is a few kilobytes; anything far larger is not one of ours.
    constexpr qint64 kLimit = 1024 * 1024;
    QFile file(path);
    // The size is checked before opening and again on the bytes read, reading one byte past the
    // limit so a file that grew in between is still refused.
    if (file.size() > kLimit || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.read(kLimit + 1);
    if (bytes.size() > kLimit)
        return std::nullopt;
    // Any invalid UTF-8 sequence makes the whole script unreadable, rather than decoded with
    // replacement characters.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

QString HostBridge::undoName()
{
    return tr("Glyphora : changer la police");
}

QString HostBridge::scriptLiteralEscaped(const QString& value)
{
    QString escaped;
    escaped.reserve(value.size() + 8);
    for (const QChar c : value) {
        const char16_t unit = c.unicode();
        if (unit == u'\\')
            escaped += QLatin1String("\\\\");
        else if (unit == u'"')
            escaped += QLatin1String("\\\"");
        else if (unit == u'\'')
            escaped += QLatin1String("\\'");
        else if (unit >= 0x20 && unit <= 0x7E)
            escaped += c;
        else
            escaped += QLatin1String("\\u")
                + QString::number(static_cast<uint>(unit), 16).toUpper().rightJustified(4, QLatin1Char('0'));
    }
    return escaped;
}

QString HostBridge::filled(const QString& script, const QList<std::pair<QString, QString>>& values)
{
    // Without values there is nothing to match, and an empty alternation would match at every
    // position.
    if (values.isEmpty())
        return script;
    QStringList alternatives;
    for (const auto& [placeholder, value] : values)
        alternatives.append(QRegularExpression::escape(placeholder));
    // One pass over the script with all placeholders as alternatives, so a value that itself
    // contains a placeholder is never replaced again.
    const QRegularExpression pattern(alternatives.join(QLatin1Char('|')));
    QString result;
    result.reserve(script.size());
    qsizetype copied = 0;
    auto match = pattern.globalMatch(script);
    while (match.hasNext()) {
        const QRegularExpressionMatch found = match.next();
        result += QStringView(script).sliced(copied, found.capturedStart() - copied);
        // The matched text is mapped back to its value; if a placeholder is listed twice, the
        // first value wins.
        for (const auto& [placeholder, value] : values) {
            if (found.capturedView() == placeholder) {
                result += scriptLiteralEscaped(value);
                break;
            }
        }
        copied = found.capturedEnd();
    }
    result += QStringView(script).sliced(copied);
    return result;
}

QString HostBridge::appleEventSource(HostApp host, const QString& script, const QString& undoName)
{
    // The first bundle identifier addresses the host; the command sits on its own indented line
    // inside the tell block.
    return QStringLiteral("tell application id \"") + host.bundleIDs().first() + QStringLiteral("\"\n    ")
        + host.appleScriptCommand(script, undoName) + QStringLiteral("\nend tell");
}

HostBridge::ApplyResult HostBridge::interpret(const AppleEventRunner::Outcome& outcome, HostApp host)
{
    // A failed run is classified by its code alone; the host's reply text is not looked at.
    if (!outcome.isSuccess()) {
        if (outcome.code() == kNotAuthorized)
            return ApplyResult::notAuthorized(host);
        if (outcome.code() == kNotRunning || outcome.code() == kConnectionInvalid)
            return ApplyResult::notRunning(host);
        return ApplyResult::failed(outcome.message(), host);
    }
    const QString reply = outcome.text().trimmed();
    // OK|3|note gives 3 faces applied, with the note described; OK| followed by nothing, or by a
    // count that is not decimal, counts as 1.
    if (reply.startsWith(QLatin1String("OK|"))) {
        const QString rest = reply.mid(3);
        const qsizetype bar = rest.indexOf(QLatin1Char('|'));
        const QString countText = bar < 0 ? rest : rest.left(bar);
        std::optional<QString> note;
        if (bar >= 0)
            note = describe(rest.mid(bar + 1), host);
        return ApplyResult::applied(decimal(countText).value_or(1), host, note);
    }
    // ERR| carries a message, possibly coded, that describe turns into text; any other non-empty
    // reply is shown verbatim as the failure.
    if (reply.startsWith(QLatin1String("ERR|")))
        return ApplyResult::failed(describe(reply.mid(4), host), host);
    if (reply.isEmpty())
        return ApplyResult::failed(tr("Aucune réponse du script."), host);
    return ApplyResult::failed(reply, host);
}

QString HostBridge::describe(const QString& text, HostApp host)
{
    // Only text starting with @ is coded, as @KEY, @KEY:first or @KEY:first:second. The second
    // argument runs to the end, so @RESOLVE_STYLE_SUBSTITUTED:Bold:Semi:Light gives first Bold and
    // second Semi:Light.
    if (!text.startsWith(QLatin1Char('@')))
        return text;
    const QString body = text.mid(1);
    const qsizetype first = body.indexOf(QLatin1Char(':'));
    const QString key = first < 0 ? body : body.left(first);
    QString argument1;
    QString argument2;
    if (first >= 0) {
        const qsizetype second = body.indexOf(QLatin1Char(':'), first + 1);
        argument1 = second < 0 ? body.mid(first + 1) : body.mid(first + 1, second - first - 1);
        if (second >= 0)
            argument2 = body.mid(second + 1);
    }

    if (key == QLatin1String("NO_DOCUMENT"))
        return tr("Aucun document ouvert");
    if (key == QLatin1String("UNKNOWN_FONT"))
        return tr("%1 ne connaît pas la police « %2 ». Si elle vient d'être activée, attendez quelques secondes.")
            .arg(host.displayName(), argument1);
    if (key == QLatin1String("NO_SELECTION"))
        return tr("Aucune sélection");
    if (key == QLatin1String("NO_TEXT"))
        return tr("La sélection ne contient aucun texte");
    if (key == QLatin1String("PS_SELECT_TEXT_LAYER"))
        return tr("Sélectionnez un calque de texte (calque actif : %1)").arg(argument1);
    if (key == QLatin1String("AE_NO_COMP"))
        return tr("Aucune composition active");
    if (key == QLatin1String("AE_NO_LAYER"))
        return tr("Aucun calque sélectionné");
    if (key == QLatin1String("AE_NO_TEXT_LAYER"))
        return tr("La sélection ne contient aucun calque de texte");
    if (key == QLatin1String("RESOLVE_NO_MODULE"))
        return tr("Module de scripting de Resolve introuvable (%1)").arg(argument1);
    if (key == QLatin1String("RESOLVE_ARGS"))
        return tr("Arguments manquants : famille et style attendus");
    if (key == QLatin1String("RESOLVE_UNREACHABLE"))
        return tr("Impossible de joindre Resolve. Vérifiez Préférences > Système > Général > Scripting externe : "
                  "Local.");
    if (key == QLatin1String("RESOLVE_UNKNOWN_FONT"))
        return tr("Resolve ne connaît pas la police « %1 ». Si elle vient d'être activée, relancez Resolve.")
            .arg(argument1);
    if (key == QLatin1String("RESOLVE_NO_COMP"))
        return tr("Aucune composition Fusion ouverte");
    if (key == QLatin1String("RESOLVE_NO_TIMELINE"))
        return tr("Aucune timeline ouverte");
    if (key == QLatin1String("RESOLVE_SELECT_TITLE"))
        return tr("Sélectionnez un titre Text+ dans la timeline");
    if (key == QLatin1String("RESOLVE_NO_TEXTPLUS"))
        return tr("La sélection ne contient aucun titre Text+");
    if (key == QLatin1String("RESOLVE_REFUSED"))
        return tr("Resolve a refusé la modification");
    if (key == QLatin1String("RESOLVE_STYLE_SUBSTITUTED"))
        return tr("style « %1 » absent de Resolve, « %2 » utilisé").arg(argument1, argument2);
    // An unknown key comes back unchanged, with its @ and arguments.
    return text;
}

QCoro::Task<HostBridge::ApplyResult> HostBridge::apply(FontRecord record, HostApp host)
{
    // Checked before the preflight, so no hook runs for a host that is not running.
    if (!m_hosts.isRunning(host))
        co_return ApplyResult::notRunning(host);

    // Each await may outlive this object; self turns null when the object is destroyed, and
    // members are touched after an await only while it lives.
    QPointer<HostBridge> self(this);
    bool justActivated = false;
    if (m_preflight) {
        // A copy: the hook may replace itself while it runs.
        const PreflightHook hook = m_preflight;
        const Preflight answer = co_await hook(record, host);
        if (!self)
            co_return ApplyResult::failed(QString(), host);
        // An abort without a result carries on like a plain pass, since justActivated stays false.
        if (answer.kind() == Preflight::Kind::abort && answer.result())
            co_return *answer.result();
        justActivated = answer.kind() == Preflight::Kind::activated;
    }

    // davinciResolve takes the Python path and skips the template, the activation wait and the
    // retry.
    if (host == HostApp::davinciResolve)
        co_return co_await applyInResolve(std::move(record));

    const auto script = loadScript(host);
    if (!script)
        co_return ApplyResult::failed(tr("Script « %1.jsx » introuvable dans l'app.").arg(host.scriptName()), host);
    const QString filledScript
        = filled(*script, { { kPostScriptPlaceholder, record.postScriptName }, { kUndoPlaceholder, undoName() } });
    const QString source = appleEventSource(host, filledScript, undoName());

    // A host just brought to the front gets kActivationWait before the first run.
    if (justActivated) {
        co_await m_scheduler.sleep(kActivationWait);
        if (!self)
            co_return ApplyResult::failed(QString(), host);
    }
    AppleEventRunner::Outcome outcome = co_await m_runner.run(source, false);
    // With this object gone the reply is still interpreted, but no retry is attempted.
    if (!self)
        co_return interpret(outcome, host);
    // Only after an activation, and only when the run succeeded with @UNKNOWN_FONT in its raw
    // text, the same source runs once more after kRetryWait. The second outcome is interpreted
    // whatever it holds.
    if (justActivated && outcome.isSuccess() && outcome.text().contains(kUnknownFontCode)) {
        co_await m_scheduler.sleep(kRetryWait);
        if (!self)
            co_return interpret(outcome, host);
        outcome = co_await m_runner.run(source, false);
    }
    co_return interpret(outcome, host);
}

QCoro::Task<HostBridge::ApplyResult> HostBridge::applyToFrontmost(FontRecord record)
{
    const auto host = m_hosts.bestRunning();
    // The message names runningHere's display name; no host is passed to the result.
    if (!host)
        co_return ApplyResult::failed(
            tr("Aucune application compatible n'est lancée (%1).").arg(HostApp::runningHere().displayName()));
    co_return co_await apply(std::move(record), *host);
}

QCoro::Task<HostBridge::ApplyResult> HostBridge::applyForUser(FontRecord record, std::optional<HostApp> host)
{
    // Any exception from either path ends here as a failed result with its reason logged, so the
    // caller's task does not throw; host is empty when the frontmost choice was asked for.
    std::exception_ptr thrown;
    try {
        if (host)
            co_return co_await apply(std::move(record), *host);
        co_return co_await applyToFrontmost(std::move(record));
    } catch (...) {
        thrown = std::current_exception();
    }
    const QString reason = Guarded::reasonOf(thrown);
    qWarning("Applying a face failed: %s", qUtf8Printable(reason));
    co_return ApplyResult::failed(reason, host);
}

QHash<QString, QString> HostBridge::resolveEnvironment() const
{
    QHash<QString, QString> environment;
    const QString install = m_hosts.resolveInstallFolder();
    // Variables already set in the environment win; the install folder supplies the rest.
    QString api = qEnvironmentVariable("RESOLVE_SCRIPT_API");
    if (api.isEmpty())
        api = install + QStringLiteral("/Developer/Scripting");
    QString library = qEnvironmentVariable("RESOLVE_SCRIPT_LIB");
    if (library.isEmpty())
        library = install + QStringLiteral("/libs/Fusion/fusionscript.so");
    const QString modules = api + QStringLiteral("/Modules");
    const QString pythonPath = qEnvironmentVariable("PYTHONPATH");
    environment.insert(QStringLiteral("RESOLVE_SCRIPT_API"), api);
    environment.insert(QStringLiteral("RESOLVE_SCRIPT_LIB"), library);
    // An existing PYTHONPATH stays in front: /a gives /a:<api>/Modules.
    environment.insert(
        QStringLiteral("PYTHONPATH"), pythonPath.isEmpty() ? modules : pythonPath + QLatin1Char(':') + modules);
    return environment;
}

QCoro::Task<HostBridge::ApplyResult> HostBridge::applyInResolve(FontRecord record)
{
    const HostApp host = HostApp::davinciResolve;
    const auto python = m_hosts.resolvePythonURL(host);
    if (!python)
        co_return ApplyResult::failed(
            tr("Python introuvable : ni %1 ni python3 ne sont installés.").arg(m_hosts.resolveEmbeddedPython()), host);
    const auto script = scriptURL(QStringLiteral("resolve"), QStringLiteral("py"));
    if (!script)
        co_return ApplyResult::failed(tr("Script « resolve.py » introuvable dans l'app."), host);

    // The script gets family, style and file path as positional arguments; an empty style is sent
    // as Regular.
    const QStringList arguments { *script, record.family,
        record.style.isEmpty() ? QStringLiteral("Regular") : record.style, record.filePath };
    QHash<QString, QString> environment = resolveEnvironment();
    environment.insert(QStringLiteral("GLYPHORA_UNDO_NAME"), undoName());
    // The script replies in the same form as the templates, so interpret and describe apply
    // unchanged; kResolveTimeoutSeconds is handed to the process runner.
    const AppleEventRunner::Outcome outcome
        = co_await m_processes.run(*python, arguments, environment, kResolveTimeoutSeconds);
    co_return interpret(outcome, host);
}
