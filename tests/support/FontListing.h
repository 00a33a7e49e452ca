#pragma once

#include <QStringList>

// What fontconfig lists, seen from a separate program (fc-list, run with the sandbox's environment)
// and from inside this process.
namespace FontListing {

// fc-list output lines for a format such as "%{family}:%{style}"; all fonts, once the cache writes this
// process asked for are done.
QStringList fcList(const QString& format);
QStringList fcListFamilies();

// The program's configuration once its cache writes are done (FontConfig::complete).
QStringList inProcessFiles();
QStringList inProcessFamilies();

} // namespace FontListing
