#pragma once

#include "diagnostics/CaptureDriver.h"
#include "diagnostics/CaptureOptions.h"
#include "diagnostics/CaptureParts.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <memory>

class Scheduler;

// The scripted capture: the stages of the command-line options, in a fixed order, each skipped at once
// when its option is absent, each waiting on the scheduler so the window settles:
//
//   width (1 s before) → family reveal (0.25 s per missed attempt of 40, then 2 s, then 3 s after the
//   reveal) or the opening wait (6 s) → section and view mode (3 s) → field focus (1 s) → down arrows
//   (0.3 s, 0.08 s per press, 1 s) → keyboard steps (0.06 s per step, 1 s) → hover (0.03 s per pointer
//   move of 11, 3 s after the probe) and bubble → final capture → "etat.txt".
//
// Three failures end it with "erreur.txt" alone: the family never reaches the library, no field shows the
// placeholder, no sidebar list. Nothing else stops it, and it never stops the program: the window stays
// as the stages left it. It ends early, silently, when the state's parts go away.
namespace ScriptedCapture {

inline constexpr std::chrono::milliseconds kWidthWait { 1000 };
inline constexpr int kRevealAttempts = 40;
inline constexpr std::chrono::milliseconds kRevealAttemptWait { 250 };
inline constexpr std::chrono::milliseconds kRevealSettle { 2000 };
inline constexpr std::chrono::milliseconds kAfterReveal { 3000 };
inline constexpr std::chrono::milliseconds kOpeningWait { 6000 };
inline constexpr std::chrono::milliseconds kSectionWait { 3000 };
inline constexpr std::chrono::milliseconds kFocusWait { 1000 };
inline constexpr std::chrono::milliseconds kBeforeKeys { 300 };
inline constexpr std::chrono::milliseconds kAfterKey { 80 };
inline constexpr std::chrono::milliseconds kAfterStep { 60 };
inline constexpr std::chrono::milliseconds kAfterKeys { 1000 };
inline constexpr std::chrono::milliseconds kPointerMoveWait { 30 };
inline constexpr std::chrono::milliseconds kAfterProbe { 3000 };
// The pointer comes in from the left, 3 points at a time, to the point itself.
inline constexpr int kApproachStart = -30;
inline constexpr int kApproachStep = 3;

QCoro::Task<> run(
    CaptureOptions options, CaptureParts parts, Scheduler& scheduler, std::shared_ptr<CaptureDriver> driver);

} // namespace ScriptedCapture
