/*
 * Runs the command-line capture script as one coroutine: each stage acts on the browsing, library,
 * stepping and Google parts or on the driver, then sleeps on the scheduler before the next stage.
 * The parts are held weakly and checked with present() before they are used, so the coroutine
 * returns quietly once the state is gone. A stage that cannot go on writes erreur.txt beside the
 * output and returns before the final capture.
 */
#include "diagnostics/ScriptedCapture.h"

#include "app/Browsing.h"
#include "app/GoogleFontsState.h"
#include "app/LibraryState.h"
#include "app/Stepping.h"
#include "diagnostics/DiagnosticText.h"
#include "diagnostics/SideFiles.h"
#include "platform/Scheduler.h"

namespace ScriptedCapture {

namespace {

// The side file written in place of the capture when a stage cannot go on.
const QString kErrorFile = QStringLiteral("erreur.txt");

// Any other text leaves the selection as it was.
void selectSection(Browsing& browsing, const QString& section)
{
    if (section == QLatin1String("adobe"))
        browsing.setSidebarSelection(SidebarSelection::adobeFonts());
    else if (section == QLatin1String("google"))
        browsing.setSidebarSelection(SidebarSelection::googleFonts());
    else if (section == QLatin1String("toutes"))
        browsing.setSidebarSelection(SidebarSelection::all());
}

} // namespace

QCoro::Task<> run(
    CaptureOptions options, CaptureParts parts, Scheduler& scheduler, std::shared_ptr<CaptureDriver> driver)
{
    // A reference into the by-value options parameter, which lives in the coroutine frame across
    // every suspension.
    const QString& output = options.output;

    if (options.width) {
        co_await scheduler.sleep(kWidthWait);
        driver->setWindowWidth(*options.width);
    }

    if (options.revealFamily) {
        const QString& name = *options.revealFamily;
        if (!parts.present())
            co_return;
        // The Google Fonts section shows while the library may still be loading.
        parts.browsing->setSidebarSelection(SidebarSelection::googleFonts());
        // Polls up to kRevealAttempts times; only an attempt that misses the family sleeps, so
        // once the family is found the remaining attempts run without waiting, and the loop never
        // breaks early; at worst 40 × 0.25 s = 10 s pass.
        for (int attempt = 0; attempt < kRevealAttempts; ++attempt) {
            if (!parts.present())
                co_return;
            if (!parts.library->familyNamed(name))
                co_await scheduler.sleep(kRevealAttemptWait);
        }
        // The family is looked up once more after the settle, so a family that arrives during the
        // last waits is still found.
        co_await scheduler.sleep(kRevealSettle);
        if (!parts.present())
            co_return;
        const std::optional<FontFamily> family = parts.library->familyNamed(name);
        if (!family) {
            SideFiles::writeSideText(
                output, kErrorFile, QStringLiteral("Famille introuvable dans la bibliotheque : ") + name);
            co_return;
        }
        parts.browsing->reveal(*family);
        co_await scheduler.sleep(kAfterReveal);
    } else {
        // Without a reveal, this fixed wait is the only pause before the later stages.
        co_await scheduler.sleep(kOpeningWait);
    }

    // Section and view mode share one wait; the section is applied before the view mode.
    if (options.section || options.viewMode) {
        if (!parts.present())
            co_return;
        if (options.section)
            selectSection(*parts.browsing, *options.section);
        if (options.viewMode)
            parts.browsing->setViewMode(*options.viewMode);
        co_await scheduler.sleep(kSectionWait);
    }

    if (options.placeholder) {
        // The driver looks for the field by its placeholder text; failing that, the script ends
        // without a capture.
        if (!driver->focusField(*options.placeholder)) {
            SideFiles::writeSideText(
                output, kErrorFile, QStringLiteral("Aucun champ avec le texte d'invite : ") + *options.placeholder);
            co_return;
        }
        co_await scheduler.sleep(kFocusWait);
    }

    // The key stage runs only when the driver brings the main window forward; otherwise it is
    // skipped without an error file, and the sidebar focus option goes unused.
    if (options.keyPresses && driver->bringMainWindowForward()) {
        co_await scheduler.sleep(kBeforeKeys);
        if (options.sidebarFocus) {
            // Both "taken" and "refused" are recorded in focus.txt and the presses go on; only
            // "missing" stops the script.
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
        // Each press has its own 80 ms wait, so 5 presses take 0.4 s before the closing 1 s.
        for (qint64 press = 0; press < *options.keyPresses; ++press) {
            driver->pressDownArrow();
            co_await scheduler.sleep(kAfterKey);
        }
        co_await scheduler.sleep(kAfterKeys);
    }

    if (options.steps) {
        for (qint64 step = 0; step < *options.steps; ++step) {
            // Checked on every step because the state may be destroyed during any wait.
            if (!parts.present())
                co_return;
            // The list the sidebar shows now: a step may follow a section change.
            parts.stepping->step(+1);
            co_await scheduler.sleep(kAfterStep);
        }
        co_await scheduler.sleep(kAfterKeys);
    }

    // With fewer or more than two numbers the hover is skipped without an error, and the capture
    // still runs.
    if (options.hoverPoint && options.hoverPoint->size() == 2) {
        const QPointF point(options.hoverPoint->at(0), options.hoverPoint->at(1));
        // A null hover from the driver skips the stage silently.
        if (std::unique_ptr<CaptureDriver::Hover> hover = driver->beginHover(point, output)) {
            // Offsets run -30, -27, …, -3, 0: eleven moves, the last one at the point itself, each
            // followed by 30 ms.
            for (int offset = kApproachStart; offset <= 0; offset += kApproachStep) {
                hover->movePointer(offset);
                co_await scheduler.sleep(kPointerMoveWait);
            }
            // The bubble is captured only after the probe and its 3 s wait.
            hover->probe();
            co_await scheduler.sleep(kAfterProbe);
            hover->captureBubble();
        }
    }

    // The window is captured even when the parts are gone; only etat.txt needs them.
    driver->captureMainWindow(output);
    if (!parts.present())
        co_return;
    // Reports the selection and families as they stand after every stage has run.
    SideFiles::writeSideText(output, QStringLiteral("etat.txt"),
        DiagnosticText::stateReport(parts.browsing->sidebarSelection(), parts.browsing->selectedFamily(),
            parts.google->googleSelectedFamily()));
}

} // namespace ScriptedCapture
