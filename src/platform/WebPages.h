#pragma once

#include <QUrl>

// The user's web browser.
namespace WebPages {

// An http or https address with a host: the only kind handed to the browser, so that an address built
// from outside data can never open a local file or start another program through its scheme.
bool isOpenable(const QUrl& url);
// Opens the page in the default web browser when the address is openable; nothing opens otherwise.
// Returns whether the page was handed over. Returns at once.
bool open(const QUrl& url);

} // namespace WebPages
