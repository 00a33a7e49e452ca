#include "app/HostActions.h"

#include "app/CountTexts.h"
#include "app/LibraryState.h"
#include "app/Notices.h"
#include "app/ObservedValue.h"
#include "app/UserLists.h"
#include "bridge/HostApps.h"
#include "library/ActivationManager.h"
#include "library/FolderLibrary.h"
#include "platform/Text.h"

#include <QPointer>

#include <algorithm>

namespace {

// A notice of an activation, with the copies of installed fonts it left unlinked when there were any.
QString withCopiesLeftOut(const QString& text, int leftOut)
{
    return leftOut > 0 ? text + QLatin1Char(' ') + CountTexts::installedCopiesNotActivated(leftOut) : text;
}

using Preflight = HostBridge::Preflight;
using UsedFont = MissingFontsWatcher::UsedFont;

constexpr qsizetype kListedMissingNames = 6;

// The hook and the handler hold the actions weakly: the bridge and the watcher never keep them alive,
// and once they are gone an apply goes ahead untouched and a report is dropped.
QCoro::Task<Preflight> preflightWeakly(QPointer<HostActions> actions, FontRecord record, HostApp host)
{
    if (!actions)
        co_return Preflight::proceed();
    co_return co_await actions->preflight(std::move(record), host);
}

QCoro::Task<> activateWeakly(QPointer<HostActions> actions, QList<UsedFont> fonts, QStringList documents, HostApp host)
{
    if (actions)
        co_await actions->activateMissingFonts(std::move(fonts), std::move(documents), host);
}

// One apply started by the actions: its result becomes the apply feedback, and an applied face's family
// counts as recently used. Nothing waits for it or cancels it. The bridge, the notices and the lists
// outlive the actions, so they are there whenever the actions still are.
QCoro::Task<> applyAndReport(QPointer<HostActions> actions, HostBridge& bridge, Notices& notices, UserLists& lists,
    FontRecord face, std::optional<HostApp> host)
{
    if (!actions)
        co_return;
    const HostBridge::ApplyResult result = co_await bridge.applyForUser(face, host);
    if (!actions)
        co_return;
    notices.setApplyFeedback(result);
    if (result.isApplied())
        lists.noteUsed(face.family);
}

// The name a used font is reported by when the library has no face for it.
QString displayName(const UsedFont& font)
{
    if (!font.family)
        return font.postScriptName;
    return font.style ? *font.family + QLatin1Char(' ') + *font.style : *font.family;
}

} // namespace

HostActions::HostActions(const Services& services)
    : m_notices(*services.notices)
    , m_library(*services.library)
    , m_userLists(*services.userLists)
    , m_activation(*services.activation)
    , m_folderLibrary(*services.folderLibrary)
    , m_hostApps(*services.hostApps)
    , m_hostBridge(*services.hostBridge)
    , m_missingFonts(std::make_unique<MissingFontsWatcher>(
          *services.workspace, *services.appleEvents, *services.hostBridge, *services.scheduler, *services.settings))
{
}

HostActions::~HostActions() = default;

void HostActions::setShuffleActive(bool active)
{
    ObservedValue::assign(this, m_shuffleActive, active, &HostActions::shuffleActiveChanged);
}

void HostActions::setShuffleTarget(const std::optional<HostApp>& target)
{
    ObservedValue::assign(this, m_shuffleTarget, target, &HostActions::shuffleTargetChanged);
}

void HostActions::connectHostBridge()
{
    m_hostApps.startTrackingActivity();
    m_hostBridge.setPreflight([actions = QPointer<HostActions>(this)](FontRecord record, HostApp host) {
        return preflightWeakly(actions, std::move(record), host);
    });
}

void HostActions::startMissingFontsWatcher()
{
    m_missingFonts->start(
        [actions = QPointer<HostActions>(this)](QList<UsedFont> fonts, QStringList documents, HostApp host) {
            return activateWeakly(actions, std::move(fonts), std::move(documents), host);
        });
}

QCoro::Task<HostBridge::Preflight> HostActions::preflight(FontRecord record, HostApp)
{
    // Faces outside the watched folders are the system's, and a face already active needs nothing.
    if (!m_folderLibrary.folderContaining(record.filePath))
        co_return Preflight::proceed();
    if (m_activation.activePaths().contains(record.filePath))
        co_return Preflight::proceed();

    QStringList paths;
    if (const std::optional<FontFamily> family = m_library.familyNamed(record.family))
        paths = m_library.managedPaths(*family);
    if (paths.isEmpty())
        paths = QStringList { record.filePath };

    QPointer<HostActions> self(this);
    const quint64 mark = m_notices.errorMark();
    // What the activation answers is not examined: a face the host still cannot use fails at the host.
    const int leftOut = int((co_await m_library.activateLeavingOutCopies(paths)).size());
    if (self)
        m_notices.postOutcome(
            Notices::Notice {
                withCopiesLeftOut(tr("« %1 » activée pour toutes les apps.").arg(record.family), leftOut), false },
            mark);
    co_return Preflight::activated();
}

QCoro::Task<> HostActions::activateMissingFonts(QList<UsedFont> fonts, QStringList documents, HostApp host)
{
    QList<FontRecord> toActivate;
    QStringList notFound;
    for (const UsedFont& font : std::as_const(fonts)) {
        std::optional<FontRecord> found;
        if (!font.postScriptName.isEmpty())
            found = m_library.record(font.postScriptName);
        if (!found && font.family) {
            for (const FontRecord& candidate : m_library.allRecords()) {
                if (!Text::canonicallyEqual(candidate.family, *font.family))
                    continue;
                // A face without a style name is the family's Regular.
                const QString style = candidate.style.isEmpty() ? QStringLiteral("Regular") : candidate.style;
                if (font.style && !Text::canonicallyEqual(style, *font.style))
                    continue;
                found = candidate;
                break;
            }
        }
        if (!found) {
            notFound.append(displayName(font));
            continue;
        }
        // A face outside the watched folders is the system's; an active one needs nothing.
        if (m_folderLibrary.folderContaining(found->filePath) && !m_activation.activePaths().contains(found->filePath))
            toActivate.append(*found);
    }

    const QString document = documents.join(QStringLiteral(", "));
    if (toActivate.isEmpty()) {
        if (notFound.isEmpty())
            co_return;
        QString names = notFound.mid(0, kListedMissingNames).join(QStringLiteral(", "));
        if (notFound.size() > kListedMissingNames)
            names += QStringLiteral("…");
        m_notices.setNotice(Notices::Notice {
            tr("« %1 » utilise des polices introuvables sur cet ordinateur : %2.").arg(document, names), true });
        co_return;
    }

    QStringList paths;
    QStringList families;
    for (const FontRecord& face : std::as_const(toActivate)) {
        paths.append(face.filePath);
        if (!families.contains(face.family))
            families.append(face.family);
    }
    std::sort(families.begin(), families.end(), Text::plainLess);
    QPointer<HostActions> self(this);
    const quint64 mark = m_notices.errorMark();
    const int leftOut = int((co_await m_library.activateLeavingOutCopies(paths)).size());
    if (!self)
        co_return;
    m_notices.postOutcome(
        Notices::Notice { withCopiesLeftOut(tr("%n polices activées pour « %1 » (%2) : %3.", nullptr,
                                                static_cast<int>(toActivate.size()))
                                                .arg(document, host.displayName(), families.join(QStringLiteral(", "))),
                              leftOut),
            false },
        mark);
}

void HostActions::startShuffle()
{
    const std::optional<HostApp> host = m_hostApps.bestRunning();
    if (!host) {
        m_notices.setApplyFeedback(HostBridge::ApplyResult::failed(
            tr("Lancez %1, puis sélectionnez du texte.").arg(HostApp::runningHere().displayName())));
        return;
    }
    setShuffleTarget(host);
    setShuffleActive(true);
}

void HostActions::stopShuffle()
{
    setShuffleActive(false);
    setShuffleTarget(std::nullopt);
}

void HostActions::applyShuffled(FontRecord face)
{
    if (!m_shuffleActive)
        return;
    // The host in front now, so switching hosts between two steps sends the next family to the new one;
    // the stored host serves only while none runs, and then reports that it is not running.
    std::optional<HostApp> host = m_hostApps.bestRunning();
    if (!host)
        host = m_shuffleTarget;
    if (!host)
        return;
    setShuffleTarget(host);
    applyAndReport(QPointer<HostActions>(this), m_hostBridge, m_notices, m_userLists, std::move(face), host);
}

void HostActions::applyToFrontmost(std::optional<FontRecord> face)
{
    if (!face)
        return;
    applyAndReport(QPointer<HostActions>(this), m_hostBridge, m_notices, m_userLists, *face, std::nullopt);
}
