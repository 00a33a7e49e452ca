#pragma once

#include <QCoro/QCoroTask>

#include <QUrl>

// Web pages opened in the user's web browser. Only http and https addresses are opened: an address
// taken from outside data (a font list, a catalogue) could otherwise name a local file or a program's
// own scheme handler.
namespace WebPages {

// True for a valid http or https address with a host.
bool canOpen(const QUrl& url);
// Hands the address to the desktop's web browser when canOpen() allows it; true when a program took it.
QCoro::Task<bool> open(QUrl url);

} // namespace WebPages
