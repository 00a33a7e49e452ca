#pragma once

#include <QList>
#include <QMenu>
#include <QStringList>

class Prompts;
class QAction;
class UserLists;

// The "Tags" submenu of a list of families: one check item per tag of the library, in name order, on
// when every family of the list carries the tag; then "Nouveau tag…", which opens the new-tag prompt
// for those families. The items are built afresh each time the menu opens and keep their check state
// while it stays open. Choosing an item sets or clears that tag on every family of the list.
class TagMenu : public QMenu {
    Q_OBJECT

public:
    // The tags are the lists'; "Nouveau tag…" opens its prompt through the prompts.
    TagMenu(UserLists& lists, Prompts& prompts, const QStringList& families, QWidget* parent = nullptr);

    const QStringList& families() const { return m_families; }
    // The check items, in menu order.
    QList<QAction*> tagActions() const { return m_tagActions; }
    QAction* newTagAction() const { return m_newTag; }

    // Builds the items from the library's tags as they are now.
    void rebuild();

private:
    UserLists& m_lists;
    Prompts& m_prompts;
    QStringList m_families;
    QList<QAction*> m_tagActions;
    QAction* m_newTag = nullptr;
};
