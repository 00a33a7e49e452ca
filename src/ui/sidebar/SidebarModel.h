#pragma once

#include "app/SidebarSelection.h"
#include "library/WatchedFolder.h"
#include "ui/sidebar/SidebarParts.h"
#include "ui/widgets/TextKey.h"

#include <QAbstractItemModel>
#include <QList>
#include <QString>

#include <optional>

// The sidebar's sections and rows, computed from the state's parts alone: titles, symbols, counts, hover
// texts and the selection each row stands for. Sections are the top-level items, rows their children, one
// column. The model follows the parts' signals itself; a change that keeps every section's rows (a
// count, a title) is a data change, anything else resets the model.
//
// A watched folder's symbol and hover detail depend on the folder still being on disk, so they are read
// from the disk each time they are asked for, never kept.
class SidebarModel : public QAbstractItemModel {
    Q_OBJECT

public:
    enum class SectionId { library, sources, folders, classification, technical, smartCollections, collections, tags };
    enum class RowKind { fixed, classification, folder, smartCollection, collection, tag };

    struct Row {
        RowKind kind = RowKind::fixed;
        SidebarSelection selection;
        QString title;
        QString symbol;
        std::optional<qint64> count;
        // Hover help, shown verbatim; an empty title means the row has none.
        QString helpTitle;
        QString helpDetail;
        // The folder of a watched-folder row.
        std::optional<WatchedFolder> folder;
        // A folder row's line under its path in the hover help; empty for none.
        QString folderNote;
    };

    struct Section {
        SectionId id = SectionId::library;
        QString title;
        // The hover title of the header's "+" button; null for headers without one.
        TextKey addHelp;
        QList<Row> rows;
        bool hasAddButton() const { return !addHelp.isNull(); }
    };

    enum Role {
        SymbolRole = Qt::UserRole + 1,
        CountRole, // qint64, or an invalid value for rows without a count
        SelectionRole, // SidebarSelection
        IsSectionRole, // bool
        SectionIdRole, // SectionId of a header or of a row's section
        RowKindRole, // RowKind
        HelpTitleRole,
        HelpDetailRole,
    };

    explicit SidebarModel(SidebarParts parts, QObject* parent = nullptr);

    // The sections the parts show now, in order, each with its rows.
    static QList<Section> sections(const SidebarParts& parts);
    // A watched folder's title as its row and the stop-watching confirmation show it.
    static QString folderTitle(const WatchedFolder& folder);
    // Whether the folder's path is a directory and the folder library did not last find it away (a disk
    // not mounted leaves a directory in its place).
    static bool folderAvailable(const FolderLibrary& library, const WatchedFolder& folder);

    const QList<Section>& currentSections() const { return m_sections; }
    // The row at an index; null for a section header or an invalid index.
    const Row* row(const QModelIndex& index) const;
    const Section* section(const QModelIndex& index) const;
    QModelIndex sectionIndex(SectionId id) const;
    // The row standing for a selection; invalid when no row does.
    QModelIndex indexOf(const SidebarSelection& selection) const;

    // Recomputes the sections from the parts.
    void refresh();

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    static bool sameShape(const QList<Section>& a, const QList<Section>& b);
    // The folder's symbol and hover detail, from the disk as it is now.
    static Row withFolderLook(const FolderLibrary& library, Row row);

    SidebarParts m_parts;
    QList<Section> m_sections;
};

Q_DECLARE_METATYPE(SidebarModel::SectionId)
Q_DECLARE_METATYPE(SidebarModel::RowKind)
