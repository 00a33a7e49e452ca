#pragma once

#include <QUrl>

// The one place for the addresses of the web services and sites the program talks to or opens.
namespace WebAddresses {

// The Adobe Fonts site, whose search page the Adobe Fonts pane opens.
QUrl adobeFontsSite();

} // namespace WebAddresses
