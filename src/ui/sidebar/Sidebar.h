#pragma once

#include "library/WatchedFolder.h"
#include "ui/sidebar/NamePromptDialog.h"
#include "ui/sidebar/SidebarModel.h"
#include "ui/sidebar/SidebarParts.h"

#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QToolButton>
#include <QWidget>

#include <functional>
#include <map>
#include <optional>

class QLabel;
class QMenu;
class SidebarList;

// The leading column of the main window: every scope the browser can show, as one list whose selection
// is Browsing's sidebar selection both ways, with the library's family and face counts in a footer.
// Watched folders, collections, smart collections and tags carry a menu of their actions; the sidebar
// owns the alerts that name a new collection, rename an item and confirm that a folder stops being
// watched. It computes nothing about fonts: the rows come from SidebarModel, the actions from the parts.
class Sidebar : public QWidget {
    Q_OBJECT

public:
    // The item an open rename alert renames.
    struct Renaming {
        enum class Kind { collection, tag, smart };
        Kind kind = Kind::collection;
        QString key; // the collection or smart-collection id, or the tag name
        // "c:", "t:" or "s:" followed by the key.
        QString id() const;
        bool operator==(const Renaming& other) const = default;
    };

    using FolderChooser = std::function<std::optional<QStringList>(QWidget* parent)>;
    using Revealer = std::function<void(const QString& path)>;

    explicit Sidebar(SidebarParts parts, QWidget* parent = nullptr);
    ~Sidebar() override;

    // The alerts' trim: spaces and tabs (every space separator) at both ends, line breaks kept.
    static QString trimmedName(const QString& name);

    SidebarList* list() const { return m_list; }
    SidebarModel* model() const { return m_model; }
    QLabel* footerLabel() const { return m_footerText; }
    // Above the counts while a load checks the library shown: its message; hidden otherwise.
    QLabel* footerStatusLabel() const { return m_footerStatus; }
    // The "+" of a section header; null for sections without one.
    QToolButton* addButton(SidebarModel::SectionId section) const;

    // The menu of a row's item, built for it now; null for rows without one. The caller owns it.
    QMenu* contextMenu(const QModelIndex& index);

    // The alerts' own state, as the alerts show it.
    const QString& newCollectionName() const { return m_newCollectionName; }
    bool showNewCollection() const { return m_showNewCollection; }
    const std::optional<Renaming>& renaming() const { return m_renaming; }
    const std::optional<WatchedFolder>& folderToRemove() const { return m_folderToRemove; }
    // The open alerts; null while closed.
    NamePromptDialog* newCollectionDialog() const { return m_newCollectionDialog; }
    NamePromptDialog* renameDialog() const { return m_renameDialog; }
    QMessageBox* stopWatchingDialog() const { return m_stopWatchingDialog; }

    // The folder chooser of the folders' "+" (WatchedFolderDialog unless replaced) and the way folders are
    // shown in the file manager (the parts', unless replaced).
    void setFolderChooser(FolderChooser chooser) { m_folderChooser = std::move(chooser); }
    void setRevealer(Revealer revealer) { m_revealer = std::move(revealer); }

    // The headers' "+" actions.
    void chooseFoldersToWatch();
    void requestNewCollection();

protected:
    void changeEvent(QEvent* event) override;

private:
    void drawSymbols();
    void followModelReset();
    void placeAddButtons();
    void followStateSelection();
    void followListSelection();
    void showContextMenu(const QPoint& position);
    void updateFooter();

    void folderMenu(QMenu* menu, const WatchedFolder& folder);
    void collectionMenu(QMenu* menu, const QString& id, const QString& name);
    void smartMenu(QMenu* menu, const QString& id, const QString& name);
    void tagMenu(QMenu* menu, const QString& tag);

    void openNewCollection();
    void startRenaming(const Renaming& renaming, const QString& currentName);
    void openStopWatching(const WatchedFolder& folder);

    SidebarParts m_parts;
    SidebarModel* m_model;
    SidebarList* m_list;
    QLabel* m_footerSymbol;
    QLabel* m_footerText;
    QLabel* m_footerStatus;
    std::map<SidebarModel::SectionId, QPointer<QToolButton>> m_addButtons;
    bool m_syncingSelection = false;

    QString m_newCollectionName;
    bool m_showNewCollection = false;
    std::optional<Renaming> m_renaming;
    std::optional<WatchedFolder> m_folderToRemove;
    QPointer<NamePromptDialog> m_newCollectionDialog;
    QPointer<NamePromptDialog> m_renameDialog;
    QPointer<QMessageBox> m_stopWatchingDialog;

    FolderChooser m_folderChooser;
    Revealer m_revealer;
};
