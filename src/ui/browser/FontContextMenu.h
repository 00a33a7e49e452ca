#pragma once

#include "core/FontFamily.h"
#include "ui/browser/BrowserParts.h"

#include <QList>
#include <QMenu>
#include <QString>

#include <functional>

class QAction;
class TagMenu;

// The secondary-click menu of one family: favourite, comparison, collections, tags, activation for all
// applications, copies of names and code, specimen export and the file in the file manager. The menu
// keeps no state: its items are built afresh from the application state each time it opens, so titles
// and the conditional items always tell the moment of opening.
//
// Every copy puts one plain text on the clipboard and nothing else. The two specimen items exist only
// while a specimen exporter is set.
class FontContextMenu : public QMenu {
    Q_OBJECT

public:
    // Shows the save panel for a specimen of those families, over the parent window.
    using SpecimenExport
        = std::function<void(QWidget* parent, const QList<FontFamily>& families, const QString& sampleText)>;
    // Shows a file selected in the desktop's file manager.
    using Reveal = std::function<void(const QString& path)>;

    FontContextMenu(
        const BrowserParts& parts, FontFamily family, SpecimenExport exporter = {}, QWidget* parent = nullptr);

    // The families of the comparison set, in its order: one entry per name that still names a record
    // whose family the library knows, so a family with two faces in the set comes twice.
    static QList<FontFamily> comparisonFamilies(const Browsing& browsing, const LibraryState& library);
    // Replaces the clipboard's content with the text alone.
    static void copyText(const QString& text);

    const FontFamily& family() const { return m_family; }
    // The file manager call; the parts' by default, which says when no file manager answers.
    void setReveal(Reveal reveal) { m_reveal = std::move(reveal); }

    // Builds the items from the application state as it is now.
    void rebuild();

    // The items as last built; null when absent. The submenus are replaced at each build.
    QAction* favoriteAction() const { return m_favorite; }
    QAction* compareAction() const { return m_compare; }
    QMenu* collectionMenu() const { return m_collections; }
    TagMenu* tagMenu() const { return m_tags; }
    QAction* activationAction() const { return m_activation; }
    QMenu* copyMenu() const { return m_copy; }
    QAction* exportAction() const { return m_export; }
    QAction* exportComparisonAction() const { return m_exportComparison; }
    QAction* revealAction() const { return m_revealAction; }

private:
    void addCopyItems();

    const BrowserParts m_parts;
    FontFamily m_family;
    SpecimenExport m_exporter;
    Reveal m_reveal;

    QAction* m_favorite = nullptr;
    QAction* m_compare = nullptr;
    QMenu* m_collections = nullptr;
    TagMenu* m_tags = nullptr;
    QAction* m_activation = nullptr;
    QMenu* m_copy = nullptr;
    QAction* m_export = nullptr;
    QAction* m_exportComparison = nullptr;
    QAction* m_revealAction = nullptr;
};
