#pragma once

#include <QCoro/QCoroTask>

#include <QUrl>

// Opens an item (a folder, a web page) with the program the desktop has for it, through xdg-open, and
// says whether a program took it.
namespace DesktopLaunch {

// How long xdg-open may take before the program it started counts as having taken the item: xdg-open
// waits for some programs (a browser it starts itself) until they end.
inline constexpr int kAnswerMs = 3000;

// True when xdg-open ended well or still runs after kAnswerMs; false when it failed, or could not start.
// Without xdg-open, Qt's own search for a browser or file manager answers.
QCoro::Task<bool> open(QUrl url);

} // namespace DesktopLaunch
