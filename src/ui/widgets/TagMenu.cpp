/*
 * Fills a QMenu with one checkable action per library tag, then a new-tag action. Because rebuild
 * runs on aboutToShow, each opening reflects the current tags, and because the constructor also
 * runs it, tagActions() and newTagAction() are usable before the first show.
 */
#include "ui/widgets/TagMenu.h"

#include "app/Prompts.h"
#include "app/UserLists.h"
#include "platform/Text.h"

#include <QAction>

#include <algorithm>

TagMenu::TagMenu(UserLists& lists, Prompts& prompts, const QStringList& families, QWidget* parent)
    : QMenu(tr("Tags"), parent)
    , m_lists(lists)
    , m_prompts(prompts)
    , m_families(families)
{
    connect(this, &QMenu::aboutToShow, this, &TagMenu::rebuild);
    rebuild();
}

void TagMenu::rebuild()
{
    // clear() deletes the actions that addAction created, so the stored pointers must be dropped
    // along with them.
    clear();
    m_tagActions.clear();
    const UserLists::TagMap& tagsByFamily = m_lists.tagsByFamily();
    const QList<UserLists::TagCount> tags = m_lists.allTags();
    for (const UserLists::TagCount& tag : tags) {
        // Tag names come from the user: shown as they are, "&" included.
        QString title = tag.name;
        // QMenu reads a single & as a mnemonic marker, so "R&D" would show as "RD" unless it is
        // doubled.
        title.replace(QLatin1Char('&'), QLatin1String("&&"));
        QAction* action = addAction(title);
        action->setCheckable(true);
        const QString key = Text::nfc(tag.name);
        // With an empty family list, std::all_of returns true, so every tag shows checked.
        action->setChecked(std::all_of(m_families.cbegin(), m_families.cend(),
            [&](const QString& family) { return tagsByFamily.value(Text::nfc(family)).contains(key); }));
        action->setData(tag.name);
        // The name is copied into the slot because tags is destroyed when rebuild returns.
        const QString name = tag.name;
        connect(action, &QAction::triggered, this,
            [this, name](bool checked) { m_lists.setTag(name, m_families, checked); });
        m_tagActions.append(action);
    }
    if (!tags.isEmpty())
        addSeparator();
    m_newTag = addAction(tr("Nouveau tag…"));
    connect(m_newTag, &QAction::triggered, this, [this] { m_prompts.setTagPromptFamilies(m_families); });
}
