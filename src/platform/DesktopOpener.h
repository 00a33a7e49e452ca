#pragma once

#include <QCoro/QCoroTask>

#include <QString>
#include <QUrl>

// Hands items to the desktop's own programs: a file shown in the file manager, a web page opened in the
// browser. Each answer says whether a program took the item, so that a click that reaches nothing can
// be told to the user instead of doing nothing. LinuxDesktopOpener is the program's; tests give a fake.
class DesktopOpener {
public:
    virtual ~DesktopOpener() = default;

    // Shows the file or folder selected in a file manager window, or at least the folder that holds it.
    virtual QCoro::Task<bool> reveal(QString path) = 0;
    // Opens an http or https address in the web browser; any other address is refused (false).
    virtual QCoro::Task<bool> openWebPage(QUrl url) = 0;
};
