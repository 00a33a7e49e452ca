#include "diagnostics/ScriptedCapture.h"

#include "app/AppState.h"
#include "app/Browsing.h"
#include "app/GoogleFontsState.h"
#include "app/LibraryState.h"
#include "app/Stepping.h"
#include "diagnostics/DiagnosticText.h"
#include "diagnostics/SideFiles.h"
#include "platform/Scheduler.h"

namespace ScriptedCapture {

namespace {

const QString kErrorFile = QStringLiteral("erreur.txt");

void selectSection(AppState& state, const QString& section)
{
    if (section == QLatin1String("adobe"))
        state.browsing().setSidebarSelection(SidebarSelection::adobeFonts());
    else if (section == QLatin1String("google"))
        state.browsing().setSidebarSelection(SidebarSelection::googleFonts());
    else if (section == QLatin1String("toutes"))
        state.browsing().setSidebarSelection(SidebarSelection::all());
}

} // namespace

QCoro::Task<> run(
    CaptureOptions options, QPointer<AppState> state, Scheduler& scheduler, std::shared_ptr<CaptureDriver> driver)
{
    const QString& output = options.output;

    if (options.width) {
        co_await scheduler.sleep(kWidthWait);
        driver->setWindowWidth(*options.width);
    }

    if (options.revealFamily) {
        const QString& name = *options.revealFamily;
        if (!state)
            co_return;
        // The Google Fonts section shows while the library may still be loading.
        state->browsing().setSidebarSelection(SidebarSelection::googleFonts());
        for (int attempt = 0; attempt < kRevealAttempts; ++attempt) {
            if (!state)
                co_return;
            if (!state->library().familyNamed(name))
                co_await scheduler.sleep(kRevealAttemptWait);
        }
        co_await scheduler.sleep(kRevealSettle);
        if (!state)
            co_return;
        const std::optional<FontFamily> family = state->library().familyNamed(name);
        if (!family) {
            SideFiles::writeSideText(
                output, kErrorFile, QStringLiteral("Famille introuvable dans la bibliotheque : ") + name);
            co_return;
        }
        state->browsing().reveal(*family);
        co_await scheduler.sleep(kAfterReveal);
    } else {
        co_await scheduler.sleep(kOpeningWait);
    }

    if (options.section || options.viewMode) {
        if (!state)
            co_return;
        if (options.section)
            selectSection(*state, *options.section);
        if (options.viewMode)
            state->browsing().setViewMode(*options.viewMode);
        co_await scheduler.sleep(kSectionWait);
    }

    if (options.placeholder) {
        if (!driver->focusField(*options.placeholder)) {
            SideFiles::writeSideText(
                output, kErrorFile, QStringLiteral("Aucun champ avec le texte d'invite : ") + *options.placeholder);
            co_return;
        }
        co_await scheduler.sleep(kFocusWait);
    }

    if (options.keyPresses && driver->bringMainWindowForward()) {
        co_await scheduler.sleep(kBeforeKeys);
        if (options.sidebarFocus) {
            const CaptureDriver::SidebarFocus focus = driver->focusSidebar();
            if (focus == CaptureDriver::SidebarFocus::missing) {
                SideFiles::writeSideText(output, kErrorFile, QStringLiteral("Barre laterale introuvable"));
                co_return;
            }
            SideFiles::writeSideText(output, QStringLiteral("focus.txt"),
                QStringLiteral("clic barre laterale : focus ")
                    + (focus == CaptureDriver::SidebarFocus::taken ? QStringLiteral("pris") : QStringLiteral("refuse"))
                    + QLatin1Char('\n'));
        }
        for (qint64 press = 0; press < *options.keyPresses; ++press) {
            driver->pressDownArrow();
            co_await scheduler.sleep(kAfterKey);
        }
        co_await scheduler.sleep(kAfterKeys);
    }

    if (options.steps) {
        for (qint64 step = 0; step < *options.steps; ++step) {
            if (!state)
                co_return;
            // The list the sidebar shows now: a step may follow a section change.
            state->stepping().step(+1);
            co_await scheduler.sleep(kAfterStep);
        }
        co_await scheduler.sleep(kAfterKeys);
    }

    if (options.hoverPoint && options.hoverPoint->size() == 2) {
        const QPointF point(options.hoverPoint->at(0), options.hoverPoint->at(1));
        if (std::unique_ptr<CaptureDriver::Hover> hover = driver->beginHover(point, output)) {
            for (int offset = kApproachStart; offset <= 0; offset += kApproachStep) {
                hover->movePointer(offset);
                co_await scheduler.sleep(kPointerMoveWait);
            }
            hover->probe();
            co_await scheduler.sleep(kAfterProbe);
            hover->captureBubble();
        }
    }

    driver->captureMainWindow(output);
    if (!state)
        co_return;
    SideFiles::writeSideText(output, QStringLiteral("etat.txt"),
        DiagnosticText::stateReport(state->browsing().sidebarSelection(), state->browsing().selectedFamily(),
            state->google().googleSelectedFamily()));
}

} // namespace ScriptedCapture
