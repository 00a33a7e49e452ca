#pragma once

#include "library/LibraryMover.h"

#include <QDialog>
#include <QMessageBox>
#include <QPointer>

#include <functional>
#include <optional>

class ActivationManager;
class LibraryManager;
class LibraryState;
class QCheckBox;
class QLabel;

class QProgressBar;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class QWidget;

// The library manager sheet: what a move of the user's fonts folder into the managed library would take,
// the move with its confirmation, the managed library's state with mass activation, and the way back.
// A thin view over the LibraryManager, which keeps the operation and its result; the sheet itself keeps
// only the plan, the backup folders, the backup choice and the open confirmation. The plan and the backup
// folders are found off the main thread each time the sheet comes on screen and again when an operation ends; while
// files remain in the fonts folder, the migrated state offers to take them over too.
class LibraryManagerView : public QDialog {
    Q_OBJECT

public:
    static constexpr int kWidth = 560;
    static constexpr int kHeight = 520;
    // Rows of the file list; the rest is one summary line.
    static constexpr int kListedFiles = 400;
    // Backup rows shown at once; more scroll in their own box.
    static constexpr int kShownBackups = 3;

    // unreadableManifest: the record of the moves cannot be read, so neither state can be told.
    enum class Section { progress, migrated, notMigrated, unreadableManifest };

    using Planner = std::function<LibraryMover::Plan()>;

    // The sheet counts the library's families in a plan and shows the active set. Without a planner, it
    // plans the user's fonts folder against the managed library.
    LibraryManagerView(LibraryManager& manager, LibraryState& library, ActivationManager& activation,
        QWidget* parent = nullptr, Planner planner = {});

    const std::optional<LibraryMover::Plan>& plan() const { return m_plan; }
    bool makeBackup() const { return m_makeBackup; }
    Section section() const { return m_section; }
    // The open confirmation, if any.
    QMessageBox* confirmation() const { return m_confirmation; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void computePlan();
    void setPlan(const LibraryMover::Plan& plan);
    void rebuild();
    void updateHeader();
    // Brings the outcome of the last operation, which the content puts first, into view.
    void showReport();
    void updateProgress();
    void updateBackupChoice();
    QWidget* progressSection();
    QWidget* migratedSection();
    // A row per backup folder.
    QWidget* backupRows(const QList<LibraryMover::Backup>& backups);
    QWidget* notMigratedSection();
    QWidget* unreadableManifestSection(const QString& path);
    // The backup choice, the space warning and the start button, for the files of the plan.
    void addTakeOverControls(QVBoxLayout* layout, QWidget* parent);
    QWidget* explainer();
    QWidget* fileList();
    QWidget* resultBox(const QString& text, bool isError);
    void confirmMigration();
    void confirmRestore();

    LibraryManager& m_manager;
    LibraryState& m_library;
    ActivationManager& m_activation;
    Planner m_planner;
    std::optional<LibraryMover::Plan> m_plan;
    // The backup folders kept, found with the plan.
    QList<LibraryMover::Backup> m_backups;
    bool m_makeBackup = true;
    bool m_listExpanded = false;
    Section m_section = Section::notMigrated;
    qint64 m_planRequest = 0;

    QLabel* m_subtitle;
    QScrollArea* m_scroll;
    QWidget* m_content = nullptr;
    // Parts of the current content that change without a rebuild; null when not shown.
    QProgressBar* m_progressBar = nullptr;
    QLabel* m_progressText = nullptr;
    QWidget* m_spaceWarning = nullptr;
    QPushButton* m_startButton = nullptr;
    // Clears itself when the box goes, also while the sheet itself is being destroyed.
    QPointer<QMessageBox> m_confirmation;
};
