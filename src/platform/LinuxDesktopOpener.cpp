/*
 * Forwards each desktop request unchanged to FileManager or WebPages and returns their task for
 * the caller to await.
 */
#include "platform/LinuxDesktopOpener.h"

#include "platform/FileManager.h"
#include "platform/WebPages.h"

QCoro::Task<bool> LinuxDesktopOpener::reveal(QString path)
{
    return FileManager::reveal(std::move(path));
}

QCoro::Task<bool> LinuxDesktopOpener::openWebPage(QUrl url)
{
    return WebPages::open(std::move(url));
}
