#pragma once

// Shared by the tests of the Adobe Fonts pane, rows and cards: the rows' fixture (a state over a
// sandbox, a renderer and its queue), Creative Cloud families written in place, and web pages caught
// before any browser opens.
#include "../browser/RowsFixture.h"

#include "AdobeTestSupport.h"

#include <QDesktopServices>
#include <QList>
#include <QObject>
#include <QUrl>

// Catches the web pages the program asks the desktop to open, for as long as it lives.
class OpenedPages : public QObject {
    Q_OBJECT
public:
    OpenedPages()
    {
        QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "open");
        QDesktopServices::setUrlHandler(QStringLiteral("http"), this, "open");
        QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open");
    }
    ~OpenedPages() override
    {
        for (const char* scheme : { "https", "http", "file" })
            QDesktopServices::unsetUrlHandler(QLatin1String(scheme));
    }

    QList<QUrl> urls;

public slots:
    void open(const QUrl& url) { urls.append(url); }
};

namespace adobe_ui_test {

class AdobeUiFixture : public rows_test::RowsFixture {
protected:
    OpenedPages pages;
};

inline const QUrl kMinionPage { QStringLiteral("https://fonts.adobe.com/fonts/minion") };

} // namespace adobe_ui_test
