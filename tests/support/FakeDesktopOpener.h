#pragma once

#include "platform/DesktopOpener.h"

#include <QList>
#include <QStringList>

// A desktop whose file manager and browser take an item, or not, as the test says; it remembers what it
// was handed.
class FakeDesktopOpener final : public DesktopOpener {
public:
    bool takes = true;
    QStringList revealed;
    QList<QUrl> opened;

    QCoro::Task<bool> reveal(QString path) override
    {
        revealed.append(path);
        co_return takes;
    }
    QCoro::Task<bool> openWebPage(QUrl url) override
    {
        opened.append(url);
        co_return takes;
    }
};
