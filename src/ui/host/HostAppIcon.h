#pragma once

#include "bridge/HostApp.h"

#include <QIcon>
#include <QWidget>

class HostApps;

// A host application's icon in a square of `size` pixels: the installed application's icon scaled to fit,
// else a symbol standing for the host at 0.82 of the size in the secondary colour. Dimmed, it is drawn
// without colour at half opacity (a host that is not running). The symbol in use, if any, is the widget's
// "symbol" property.
class HostAppIcon : public QWidget {
    Q_OBJECT

public:
    HostAppIcon(HostApps& hosts, HostApp host, int size, QWidget* parent = nullptr);

    // The symbol that stands for a host without an icon.
    static QString fallbackSymbol(HostApp host);

    HostApp host() const { return m_host; }
    bool isDimmed() const { return m_dimmed; }
    void setDimmed(bool dimmed);
    // Looks for the application's icon again (an application installed since).
    void refresh();
    // The picture as it is drawn now, at the widget's pixel ratio.
    QPixmap picture() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    HostApps& m_hosts;
    HostApp m_host;
    int m_size;
    bool m_dimmed = false;
    QIcon m_icon; // null: the symbol stands in
};
