#pragma once

#include "bridge/HostApp.h"
#include "interaction/HotKeyCenter.h"
#include "ui/settings/SecondaryLabels.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <optional>

class HostApps;
class HostAppIcon;
class QCheckBox;
class QLabel;
class Settings;

// The "Applications" tab: the global apply shortcut, the activation of fonts missing from host documents,
// and whether each host application is installed, looked up again each time the tab comes on screen.
// When the shortcut cannot work (no X11 session, or another program holds the key) its switch is off and
// disabled, with the reason below it; the stored choice is kept for when it can.
// Photoshop, Illustrator, InDesign and After Effects do not run on Linux, and their rows say so.
class AppsSettingsTab : public QWidget {
    Q_OBJECT

public:
    static constexpr auto kApplyHotKeyKey = "applyHotKeyEnabled";
    static constexpr auto kAutoActivateMissingKey = "autoActivateMissingFonts";

    AppsSettingsTab(HostApps& hosts, Settings& settings, QWidget* parent = nullptr);

    // Looks up where the hosts are installed and redraws their rows.
    void refreshHosts();

    // Why the shortcut cannot work, or nothing when it can.
    static std::optional<QString> hotKeyUnavailableReason(bool x11Session, HotKeyCenter::Registration registration);

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    struct HostRow {
        HostApp host;
        QWidget* dot;
        HostAppIcon* icon;
        QLabel* status;
    };

    QWidget* buildToggle(const char* key, const QString& title, const QString& explanation, const QString& name);
    void followHotKey();
    QWidget* buildHostsGroup();
    void drawColours();

    HostApps& m_hosts;
    Settings& m_settings;
    QList<HostRow> m_rows;
    SecondaryLabels m_secondary;
    QCheckBox* m_hotKeyToggle = nullptr;
    QLabel* m_hotKeyReason = nullptr;
};
