#pragma once

#include <QString>
#include <QToolBar>

class Browsing;
class DarkModeSwitch;
class HostActions;
class LibrarySearchField;
class PreviewTextField;
class Prompts;
class QAction;
class QSlider;
class QToolButton;
class Settings;
class SystemColorScheme;
class ViewModePicker;

// The main window's toolbar, in three groups: leading (view modes, identify, light/dark switch), centre
// (sample text, font shuffle) and trailing (sample size, search, inspector). Every control carries its
// hover bubble; the view-mode picker is absent while the sidebar offers no view mode.
class MainToolbar : public QToolBar {
    Q_OBJECT

public:
    static constexpr int kSymbolSize = 16;
    static constexpr int kPreviewMinimumWidth = 120;
    static constexpr int kPreviewIdealWidth = 220;
    // The slider counts in hundredths of a point, so it moves without visible steps.
    static constexpr int kSliderScale = 100;
    static constexpr int kSliderMinimumWidth = 70;
    static constexpr int kSliderIdealWidth = 120;
    static constexpr int kSliderMaximumWidth = 140;

    // What the toolbar shows and changes: the user's browsing (the view mode, the sample text and size,
    // the search), the host actions' font shuffle, the prompts' identify sheet, and for the light/dark
    // switch and the sample texts, the user defaults and the desktop's colour scheme.
    struct Parts {
        Browsing& browsing;
        HostActions& hostActions;
        Prompts& prompts;
        Settings& settings;
        const SystemColorScheme& system;
    };

    explicit MainToolbar(const Parts& parts, QWidget* parent = nullptr);

    // The sample size as its hover bubble shows it: the whole number, fraction dropped, and " pt".
    static QString sizeHelpDetail(double size);

    ViewModePicker* viewModePicker() const { return m_viewModePicker; }
    QAction* viewModePickerAction() const { return m_viewModePickerAction; }
    QToolButton* identifyButton() const { return m_identifyButton; }
    DarkModeSwitch* darkModeSwitch() const { return m_darkModeSwitch; }
    PreviewTextField* previewTextField() const { return m_previewTextField; }
    QToolButton* shuffleButton() const { return m_shuffleButton; }
    QWidget* previewSizeControl() const { return m_sizeControl; }
    QSlider* previewSizeSlider() const { return m_sizeSlider; }
    LibrarySearchField* searchField() const { return m_searchField; }
    QToolButton* inspectorButton() const { return m_inspectorButton; }

signals:
    // The inspector button was pressed: the window shows or hides its inspector column.
    void inspectorToggleRequested();

protected:
    void changeEvent(QEvent* event) override;

private:
    void addLeadingGroup();
    void addCentreGroup();
    void addTrailingGroup();
    void addFlexibleSpace();
    QWidget* buildSizeControl();
    void followSidebarSelection();
    void followShuffle();
    void followPreviewSize();
    void drawSymbols();

    Parts m_parts;
    ViewModePicker* m_viewModePicker = nullptr;
    QAction* m_viewModePickerAction = nullptr;
    QToolButton* m_identifyButton = nullptr;
    DarkModeSwitch* m_darkModeSwitch = nullptr;
    PreviewTextField* m_previewTextField = nullptr;
    QToolButton* m_shuffleButton = nullptr;
    QWidget* m_sizeControl = nullptr;
    QSlider* m_sizeSlider = nullptr;
    LibrarySearchField* m_searchField = nullptr;
    QToolButton* m_inspectorButton = nullptr;
};
