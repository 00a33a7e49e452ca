#include "app/AppState.h"

#include "app/LibraryState.h"

#include "bridge/HostApps.h"
#include "library/ActivationManager.h"
#include "library/FolderLibrary.h"

#include <QPointer>

#include <algorithm>
#include <exception>

namespace {

using Preflight = HostBridge::Preflight;
using UsedFont = MissingFontsWatcher::UsedFont;

constexpr qsizetype kListedMissingNames = 6;

// The hook and the handler hold the state weakly: the bridge and the watcher never keep it alive, and
// once it is gone an apply goes ahead untouched and a report is dropped.
QCoro::Task<Preflight> preflightWeakly(QPointer<AppState> state, FontRecord record, HostApp host)
{
    if (!state)
        co_return Preflight::proceed();
    co_return co_await state->preflight(std::move(record), host);
}

QCoro::Task<> activateWeakly(QPointer<AppState> state, QList<UsedFont> fonts, QStringList documents, HostApp host)
{
    if (state)
        co_await state->activateMissingFonts(std::move(fonts), std::move(documents), host);
}

// One apply started by the state: its result becomes the apply feedback, and an applied face's family
// counts as recently used. Nothing waits for it or cancels it.
QCoro::Task<> applyAndReport(QPointer<AppState> state, FontRecord face, std::optional<HostApp> host)
{
    if (!state)
        co_return;
    HostBridge& bridge = state->hostBridge();
    std::optional<HostBridge::ApplyResult> result;
    try {
        if (host)
            result = co_await bridge.apply(face, *host);
        else
            result = co_await bridge.applyToFrontmost(face);
    } catch (const std::exception& error) {
        qWarning("Applying a face failed: %s", error.what());
    }
    if (!state || !result)
        co_return;
    state->setApplyFeedback(*result);
    if (result->isApplied())
        state->noteUsed(face.family);
}

// The name a used font is reported by when the library has no face for it.
QString displayName(const UsedFont& font)
{
    if (!font.family)
        return font.postScriptName;
    return font.style ? *font.family + QLatin1Char(' ') + *font.style : *font.family;
}

} // namespace

void AppState::connectHostBridge()
{
    m_hostApps->startTrackingActivity();
    m_hostBridge->setPreflight([state = QPointer<AppState>(this)](FontRecord record, HostApp host) {
        return preflightWeakly(state, std::move(record), host);
    });
}

void AppState::startMissingFontsWatcher()
{
    m_missingFonts->start(
        [state = QPointer<AppState>(this)](QList<UsedFont> fonts, QStringList documents, HostApp host) {
            return activateWeakly(state, std::move(fonts), std::move(documents), host);
        });
}

QCoro::Task<HostBridge::Preflight> AppState::preflight(FontRecord record, HostApp)
{
    // Faces outside the watched folders are the system's, and a face already active needs nothing.
    if (!m_folderLibrary->folderContaining(record.filePath))
        co_return Preflight::proceed();
    if (m_activation->activePaths().contains(record.filePath))
        co_return Preflight::proceed();

    QStringList paths;
    const auto family = library().familyByName().constFind(Text::nfc(record.family));
    if (family != library().familyByName().constEnd())
        paths = library().managedPaths(*family);
    if (paths.isEmpty())
        paths = QStringList { record.filePath };

    QPointer<AppState> self(this);
    // What the activation answers is not examined: a face the host still cannot use fails at the host.
    co_await m_activation->activate(paths);
    if (self)
        setNotice(Notice { tr("« %1 » activée pour toutes les apps.").arg(record.family), false });
    co_return Preflight::activated();
}

QCoro::Task<> AppState::activateMissingFonts(QList<UsedFont> fonts, QStringList documents, HostApp host)
{
    QList<FontRecord> toActivate;
    QStringList notFound;
    for (const UsedFont& font : std::as_const(fonts)) {
        std::optional<FontRecord> found;
        if (!font.postScriptName.isEmpty())
            found = library().record(font.postScriptName);
        if (!found && font.family) {
            for (const FontRecord& candidate : std::as_const(library().allRecords())) {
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
        if (m_folderLibrary->folderContaining(found->filePath)
            && !m_activation->activePaths().contains(found->filePath))
            toActivate.append(*found);
    }

    const QString document = documents.join(QStringLiteral(", "));
    if (toActivate.isEmpty()) {
        if (notFound.isEmpty())
            co_return;
        QString names = notFound.mid(0, kListedMissingNames).join(QStringLiteral(", "));
        if (notFound.size() > kListedMissingNames)
            names += QStringLiteral("…");
        setNotice(Notice {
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
    QPointer<AppState> self(this);
    co_await m_activation->activate(paths);
    if (!self)
        co_return;
    setNotice(Notice { tr("%n polices activées pour « %1 » (%2) : %3.", nullptr, static_cast<int>(toActivate.size()))
                           .arg(document, host.displayName(), families.join(QStringLiteral(", "))),
        false });
}

void AppState::startShuffle()
{
    const std::optional<HostApp> host = m_hostApps->bestRunning();
    if (!host) {
        setApplyFeedback(HostBridge::ApplyResult::failed(
            tr("Lancez %1, puis sélectionnez du texte.").arg(HostApp::runningHere().displayName())));
        return;
    }
    setShuffleTarget(host);
    setShuffleActive(true);
}

void AppState::stopShuffle()
{
    setShuffleActive(false);
    setShuffleTarget(std::nullopt);
}

void AppState::applyShuffled(FontRecord face)
{
    if (!m_shuffleActive)
        return;
    // The host in front now, so switching hosts between two steps sends the next family to the new one;
    // the stored host serves only while none runs, and then reports that it is not running.
    std::optional<HostApp> host = m_hostApps->bestRunning();
    if (!host)
        host = m_shuffleTarget;
    if (!host)
        return;
    setShuffleTarget(host);
    applyAndReport(QPointer<AppState>(this), std::move(face), host);
}

void AppState::applyCurrentToFrontmost()
{
    const std::optional<FontRecord> face = library().activeRecord();
    if (!face)
        return;
    applyAndReport(QPointer<AppState>(this), *face, std::nullopt);
}
