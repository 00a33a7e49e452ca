#pragma once

#include "platform/DesktopOpener.h"

// The freedesktop way: FileManager1.ShowItems over D-Bus for a file, else the folder that holds it, and
// web pages, through xdg-open, which ends with an error when no program is set up for the item. A program
// still running a few seconds after xdg-open started it took the item. Without xdg-open, Qt's own search
// for a browser or file manager decides.
class LinuxDesktopOpener final : public DesktopOpener {
public:
    QCoro::Task<bool> reveal(QString path) override;
    QCoro::Task<bool> openWebPage(QUrl url) override;
};
