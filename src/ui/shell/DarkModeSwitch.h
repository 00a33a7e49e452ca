#pragma once

#include <QWidget>

class MiniSwitch;
class QAction;
class QLabel;
class QMenu;
class Settings;
class SystemColorScheme;

// The toolbar's light/dark switch between a sun and a moon. It is on exactly when the window is drawn
// dark, so without a stored choice it mirrors the desktop. Turning it on or off stores "dark" or "light"
// in the user default "appearance" and applies it at once; its context menu's "Suivre le système"
// stores the empty text (follow the desktop) and is disabled while that is already the choice.
class DarkModeSwitch : public QWidget {
    Q_OBJECT

public:
    static constexpr int kSpacing = 5;
    static constexpr int kPadding = 5;
    static constexpr int kSymbolSize = 12;

    DarkModeSwitch(Settings& settings, const SystemColorScheme& system, QWidget* parent = nullptr);

    MiniSwitch* toggle() const { return m_switch; }
    // The context menu and its one item.
    QMenu* contextMenu() const { return m_menu; }
    QAction* followSystemAction() const { return m_followSystem; }

protected:
    void changeEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void choose(const QString& value);
    void followPalette();
    void updateMenu();

    Settings& m_settings;
    const SystemColorScheme& m_system;
    QLabel* m_sun;
    QLabel* m_moon;
    MiniSwitch* m_switch;
    QMenu* m_menu;
    QAction* m_followSystem;
};
