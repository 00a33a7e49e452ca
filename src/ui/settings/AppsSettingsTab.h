#pragma once

#include "bridge/HostApp.h"

#include <QList>
#include <QWidget>

class HostApps;
class QLabel;
class Settings;

// The "Applications" tab: the global apply shortcut, the activation of fonts missing from host documents,
// and whether each host application is installed, looked up again each time the tab comes on screen.
// Photoshop, Illustrator, InDesign and After Effects do not run on Linux, so they read "Absente".
class AppsSettingsTab : public QWidget {
    Q_OBJECT

public:
    static constexpr auto kApplyHotKeyKey = "applyHotKeyEnabled";
    static constexpr auto kAutoActivateMissingKey = "autoActivateMissingFonts";

    AppsSettingsTab(HostApps& hosts, Settings& settings, QWidget* parent = nullptr);

    // Looks up where the hosts are installed and redraws their rows.
    void refreshHosts();

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    struct HostRow {
        HostApp host;
        QWidget* dot;
        QLabel* icon;
        QLabel* status;
    };

    QWidget* buildToggle(const char* key, const QString& title, const QString& explanation, const QString& name);
    QWidget* buildHostsGroup();
    QLabel* caption(const QString& text, QWidget* parent);
    void drawColours();

    HostApps& m_hosts;
    Settings& m_settings;
    QList<HostRow> m_rows;
    QList<QLabel*> m_secondary;
};
