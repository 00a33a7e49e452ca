#pragma once

#include "ui/settings/SettingsView.h"

#include <QWidget>

// The Settings window: one per process, kept by the application and brought to the front when asked for
// again. Its content has a fixed size; its title is the label of the tab it shows. Escape and Ctrl+W close it.
class SettingsWindow : public QWidget {
    Q_OBJECT

public:
    static constexpr int kWidth = 520;
    static constexpr int kHeight = 430;

    explicit SettingsWindow(const SettingsView::Sources& sources, QWidget* parent = nullptr);

    SettingsView* view() const { return m_view; }
    // Shows the window, or brings it to the front when it shows already.
    void present();

private:
    SettingsView* m_view;
};
