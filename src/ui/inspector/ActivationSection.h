#pragma once

#include "core/FontFamily.h"
#include "core/FontRecord.h"
#include "ui/inspector/Section2.h"

#include <QSet>
#include <QString>

#include <optional>

class FolderLibrary;
class LibraryState;
class MiniSwitch;
class QLabel;

// The inspector's "Activation" section for one family: a switch that activates or deactivates the
// family for every application, the watched folder that holds the inspected face, and a hint while
// nothing is active. The switch keeps no value of its own: it shows the family's activation state.
//
// A flip starts the change and disables the switch until the change has finished; the switch then shows
// the state that resulted. Without that, off then on in quick succession could end deactivated, the
// deactivation finishing last. The families with a change under way are remembered by the section, so a
// switch shown again for such a family (the selection came back to it) stays disabled too.
//
// The section follows no signal of its own: its owner, which follows the library, the active set and the
// watched folders for the whole column, hands it the family again on every change of theirs.
class ActivationSection : public Section2 {
    Q_OBJECT

public:
    ActivationSection(LibraryState& library, FolderLibrary& folderLibrary, QWidget* parent = nullptr);

    // The family and the face whose file names the watched folder.
    void setFamily(const FontFamily& family, const FontRecord& face);
    // Redraws from the library (the family's activation) and the watched folders.
    void refresh();

    MiniSwitch* activationSwitch() const { return m_switch; }
    QLabel* switchLabel() const { return m_label; }
    QLabel* folderLine() const { return m_folder; }
    QLabel* hint() const { return m_hint; }
    bool isBusy() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    void flip(bool on);
    void drawColours();

    LibraryState& m_library;
    FolderLibrary& m_folderLibrary;
    std::optional<FontFamily> m_family;
    QString m_filePath;
    MiniSwitch* m_switch;
    QLabel* m_label;
    QLabel* m_folder;
    QLabel* m_hint;
    QSet<QString> m_busy; // family names (NFC) whose change is under way
};
