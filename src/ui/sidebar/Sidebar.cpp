/*
 * Builds the sidebar's list, divider and footer, and keeps the list's selection and Browsing's
 * sidebar selection in step: a state change selects the matching row under a guard flag, and a
 * user's selection writes the row's selection back. A model reset rebuilds the header "+" buttons,
 * recolours the symbols and reapplies the selection. Context menus are built per row on request,
 * their actions capturing keys by value and calling the parts only when triggered. Each of the
 * three alerts opens at most once at a time, is held in a QPointer, and on finishing acts on its
 * stored state, clears it and drops the pointer.
 */
#include "ui/sidebar/Sidebar.h"

#include "app/Browsing.h"
#include "app/CountTexts.h"
#include "app/LibraryState.h"
#include "app/UserLists.h"
#include "library/ActivationManager.h"
#include "library/FolderLibrary.h"
#include "ui/sidebar/NamePromptDialog.h"
#include "ui/sidebar/SidebarDelegate.h"
#include "ui/sidebar/SidebarList.h"
#include "ui/sidebar/WatchedFolderDialog.h"
#include "ui/widgets/HoverHelp.h"
#include "ui/widgets/Styles.h"
#include "ui/widgets/Symbols.h"

#include <QCoro/QCoroTask>

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace {

// Sizes in pixels of the header "+" symbol and the footer symbol.
constexpr int kPlusSize = 12;
constexpr int kFooterSymbolSize = 11;

// The collection items' activation: the outcome is not reported, the views follow the active set.
QCoro::Task<> changeFolderActivation(QPointer<ActivationManager> activation, QStringList paths, bool active)
{
    // The manager is held through a QPointer, so one deleted before this point leaves the task
    // doing nothing; the paths are taken by value and do not depend on the menu that started it.
    if (!activation)
        co_return;
    if (active)
        co_await activation->activate(paths);
    else
        co_await activation->deactivate(paths);
}

QAction* addItem(QMenu* menu, const QString& title, QObject* context, std::function<void()> action)
{
    QAction* item = menu->addAction(title);
    // Connected with a context object, so the action does nothing once that object is gone.
    QObject::connect(item, &QAction::triggered, context, std::move(action));
    return item;
}

} // namespace

QString Sidebar::Renaming::id() const
{
    // The prefixes keep keys of different kinds apart: a tag named "Sans" and a collection with id
    // "Sans" give "t:Sans" and "c:Sans".
    switch (kind) {
    case Kind::collection:
        return QStringLiteral("c:") + key;
    case Kind::tag:
        return QStringLiteral("t:") + key;
    case Kind::smart:
        return QStringLiteral("s:") + key;
    }
    return key;
}

// m_parts is declared before m_model, so the model is built from parts already moved in; the
// revealer starts as the parts' own and the folder chooser as WatchedFolderDialog's.
Sidebar::Sidebar(SidebarParts parts, QWidget* parent)
    : QWidget(parent)
    , m_parts(std::move(parts))
    , m_model(new SidebarModel(m_parts, this))
    , m_list(new SidebarList(this))
    , m_footerSymbol(new QLabel(this))
    , m_footerText(new QLabel(this))
    , m_footerStatus(new QLabel(this))
    , m_folderChooser(&WatchedFolderDialog::choose)
    , m_revealer(m_parts.revealInFileManager)
{
    setObjectName(QStringLiteral("Sidebar"));
    m_list->setModel(m_model);
    // A reset rebuilds the header buttons and reapplies the selection that the reset cleared.
    connect(m_model, &QAbstractItemModel::modelReset, this, &Sidebar::followModelReset);
    // This connection and the next write to each other; the guard in followStateSelection stops
    // the loop.
    connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this, &Sidebar::followListSelection);
    connect(&m_parts.browsing, &Browsing::sidebarSelectionChanged, this, &Sidebar::followStateSelection);
    connect(m_list, &QWidget::customContextMenuRequested, this, &Sidebar::showContextMenu);
    connect(&m_parts.library, &LibraryState::familiesChanged, this, &Sidebar::updateFooter);
    connect(&m_parts.library, &LibraryState::allRecordsChanged, this, &Sidebar::updateFooter);
    connect(&m_parts.library, &LibraryState::isIndexingChanged, this, &Sidebar::updateFooter);
    connect(&m_parts.library, &LibraryState::indexMessageChanged, this, &Sidebar::updateFooter);

    auto* divider = new QWidget(this);
    divider->setObjectName(QStringLiteral("SidebarFooterDivider"));
    divider->setFixedHeight(1);
    divider->setAutoFillBackground(true);
    divider->setBackgroundRole(QPalette::Dark);

    auto* footer = new QWidget(this);
    footer->setObjectName(QStringLiteral("SidebarFooter"));
    auto* lines = new QVBoxLayout(footer);
    lines->setContentsMargins(12, 6, 12, 6);
    lines->setSpacing(3);
    m_footerStatus->setObjectName(QStringLiteral("SidebarFooterStatus"));
    m_footerStatus->setFont(Styles::font(Styles::kCaption));
    m_footerStatus->setWordWrap(true);
    lines->addWidget(m_footerStatus);
    auto* line = new QHBoxLayout;
    lines->addLayout(line);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(5);
    m_footerSymbol->setObjectName(QStringLiteral("SidebarFooterSymbol"));
    m_footerText->setObjectName(QStringLiteral("SidebarFooterText"));
    m_footerText->setFont(Styles::font(Styles::kCaption));
    line->addWidget(m_footerSymbol, 0, Qt::AlignVCenter);
    line->addWidget(m_footerText, 0, Qt::AlignVCenter);
    line->addStretch(1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_list, 1);
    layout->addWidget(divider);
    layout->addWidget(footer);

    // The same steps as after a model reset, plus a first footer text, for the model as it stands
    // at construction.
    placeAddButtons();
    drawSymbols();
    followStateSelection();
    updateFooter();
}

Sidebar::~Sidebar()
{
    // An alert still open goes first, while the state it writes on closing still exists; closing this
    // way acts on nothing.
    const QList<QDialog*> open = { m_newCollectionDialog.data(), m_renameDialog.data(), m_stopWatchingDialog.data() };
    for (QDialog* dialog : open) {
        if (dialog) {
            dialog->disconnect(this);
            delete dialog;
        }
    }
}

QString Sidebar::trimmedName(const QString& name)
{
    // Tabs and every Unicode space separator, such as a no-break space, count as blank; line
    // breaks do not. Trace: "\t Roman \n" loses its leading tab and space, but the trailing
    // newline stops the back scan, giving "Roman \n". An all-blank name gives an empty string.
    const auto isBlank = [](QChar c) { return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space; };
    qsizetype start = 0;
    qsizetype end = name.size();
    while (start < end && isBlank(name.at(start)))
        ++start;
    while (end > start && isBlank(name.at(end - 1)))
        --end;
    return name.mid(start, end - start);
}

QToolButton* Sidebar::addButton(SidebarModel::SectionId section) const
{
    // find, not operator[], so asking about a section never adds an entry; a button deleted with
    // its header holder reads as null through its QPointer.
    const auto found = m_addButtons.find(section);
    return found == m_addButtons.end() ? nullptr : found->second.data();
}

void Sidebar::chooseFoldersToWatch()
{
    // A cancelled chooser gives nothing and no folder is added; the chooser gets the top-level
    // window as parent.
    if (const std::optional<QStringList> paths = m_folderChooser(window()))
        m_parts.library.addWatchedFolder(*paths);
}

void Sidebar::requestNewCollection()
{
    // The flag stays true until the alert finishes, even when an alert already open makes
    // openNewCollection do nothing.
    m_showNewCollection = true;
    openNewCollection();
}

void Sidebar::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The symbols and label colours are drawn from the palette, so a palette change redraws them.
    if (event->type() == QEvent::PaletteChange)
        drawSymbols();
}

void Sidebar::drawSymbols()
{
    Symbols::setSymbol(
        m_footerSymbol, QStringLiteral("textformat"), kFooterSymbolSize, Styles::tertiaryLabel(palette()));
    Styles::setTextColour(m_footerText, Styles::secondaryLabel(palette()));
    Styles::setTextColour(m_footerStatus, Styles::secondaryLabel(palette()));
    for (const auto& [section, button] : m_addButtons) {
        // A button whose header was deleted is skipped.
        if (button)
            Symbols::setSymbol(button.data(), QStringLiteral("plus"), kPlusSize, Styles::secondaryLabel(palette()));
    }
}

void Sidebar::followModelReset()
{
    // Buttons first, so drawSymbols finds the new ones to colour; the selection last, as the reset
    // emptied it.
    placeAddButtons();
    drawSymbols();
    followStateSelection();
}

void Sidebar::placeAddButtons()
{
    // A reset of the model takes the headers' widgets with it, so they are made again each time.
    m_addButtons.clear();
    for (const SidebarModel::Section& section : m_model->currentSections()) {
        if (!section.hasAddButton())
            continue;
        // Laid over the header row, which draws its own title underneath; only the button takes clicks.
        auto* holder = new QWidget;
        holder->setObjectName(QStringLiteral("SidebarSectionHeader"));
        auto* layout = new QHBoxLayout(holder);
        layout->setContentsMargins(0, 0, SidebarDelegate::kTrailing - 4, 2);
        layout->addStretch(1);
        auto* button = new QToolButton(holder);
        button->setObjectName(QStringLiteral("SidebarAddButton"));
        button->setAutoRaise(true);
        button->setFocusPolicy(Qt::NoFocus);
        layout->addWidget(button, 0, Qt::AlignBottom);
        HoverHelp::attach(button, section.addHelp);
        // Copied so the click handler does not refer into the section list, which is rebuilt on
        // reset.
        const SidebarModel::SectionId id = section.id;
        connect(button, &QToolButton::clicked, this, [this, id] {
            if (id == SidebarModel::SectionId::folders)
                chooseFoldersToWatch();
            else
                requestNewCollection();
        });
        m_list->setIndexWidget(m_model->sectionIndex(id), holder);
        m_addButtons[id] = button;
    }
}

void Sidebar::followStateSelection()
{
    // Set for the whole method and restored on return, so the selectionChanged signals caused here
    // reach followListSelection, which then returns without writing back to the state.
    const QScopedValueRollback guard(m_syncingSelection, true);
    QItemSelectionModel* selection = m_list->selectionModel();
    const QModelIndex index = m_model->indexOf(m_parts.browsing.sidebarSelection());
    // A selection without a row (a folder that has just gone, say) highlights nothing and stays as it is.
    if (index.isValid()) {
        // ClearAndSelect leaves exactly this row selected and current.
        selection->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    } else {
        selection->clearSelection();
        selection->clearCurrentIndex();
    }
}

void Sidebar::followListSelection()
{
    if (m_syncingSelection)
        return;
    const QModelIndexList selected = m_list->selectionModel()->selectedIndexes();
    // Only the first selected index counts; an empty selection or an index the model has no row
    // for gives null.
    const SidebarModel::Row* row = selected.isEmpty() ? nullptr : m_model->row(selected.first());
    // The state's selection is never absent, so the list cannot be left without one either.
    if (!row) {
        followStateSelection();
        return;
    }
    m_parts.browsing.setSidebarSelection(row->selection);
}

void Sidebar::updateFooter()
{
    m_footerText->setText(CountTexts::library(m_parts.library));
    // The status line shows the index message only while the library is being checked, and an
    // empty text hides the line so it takes no room.
    m_footerStatus->setText(m_parts.library.isCheckingLibrary() ? m_parts.library.indexMessage() : QString());
    m_footerStatus->setHidden(m_footerStatus->text().isEmpty());
}

void Sidebar::showContextMenu(const QPoint& position)
{
    // Owned here and deleted when exec, which blocks until the menu closes, returns; rows without
    // a menu give null and show nothing.
    const std::unique_ptr<QMenu> menu(contextMenu(m_list->indexAt(position)));
    if (menu)
        menu->exec(m_list->viewport()->mapToGlobal(position));
}

QMenu* Sidebar::contextMenu(const QModelIndex& index)
{
    const SidebarModel::Row* row = m_model->row(index);
    if (!row)
        return nullptr;
    // Held by unique_ptr so the branches returning null delete it; release hands it to the caller.
    auto menu = std::make_unique<QMenu>(this);
    const QString key = row->selection.key();
    switch (row->kind) {
    case SidebarModel::RowKind::folder:
        // The library's own view of the folder, which may be newer than the row's.
        folderMenu(menu.get(), m_parts.folderLibrary.folder(key).value_or(*row->folder));
        break;
    case SidebarModel::RowKind::collection:
        collectionMenu(menu.get(), key, row->title);
        break;
    case SidebarModel::RowKind::smartCollection:
        smartMenu(menu.get(), key, row->title);
        break;
    case SidebarModel::RowKind::tag:
        tagMenu(menu.get(), key);
        break;
    case SidebarModel::RowKind::fixed:
    case SidebarModel::RowKind::classification:
        return nullptr;
    }
    return menu.release();
}

void Sidebar::folderMenu(QMenu* menu, const WatchedFolder& folder)
{
    // Id and path are copied so each action keeps them after the menu and the folder passed in are
    // gone.
    const QString id = folder.id;
    addItem(menu, tr("Tout activer"), this, [this, id] { m_parts.library.setFolderActive(id, true); });
    addItem(menu, tr("Tout désactiver"), this, [this, id] { m_parts.library.setFolderActive(id, false); });
    QAction* automatic = menu->addAction(tr("Activation automatique"));
    automatic->setCheckable(true);
    // Checked from the folder as shown; toggling writes the new state straight to the library.
    automatic->setChecked(folder.autoActivate);
    connect(automatic, &QAction::toggled, this, [this, id](bool on) { m_parts.library.setAutoActivate(id, on); });
    menu->addSeparator();
    const QString path = folder.path;
    addItem(menu, tr("Afficher dans le gestionnaire de fichiers"), this, [this, path] { m_revealer(path); });
    // The managed library follows the library mover, never the user's say-so.
    if (folder.isManagedLibrary)
        return;
    menu->addSeparator();
    // The folder is captured by value, so the confirmation gets it even if the library changes
    // before the item is chosen.
    addItem(menu, tr("Ne plus surveiller…"), this, [this, folder] { openStopWatching(folder); });
}

void Sidebar::collectionMenu(QMenu* menu, const QString& id, const QString& name)
{
    addItem(menu, tr("Activer ces polices"), this, [this, id] {
        // The paths are read when the item is chosen, not when the menu was built; the returned
        // task is not kept, so nothing waits for the activation.
        changeFolderActivation(
            QPointer<ActivationManager>(&m_parts.activation), m_parts.userLists.collectionFontPaths(id), true);
    });
    addItem(menu, tr("Désactiver ces polices"), this, [this, id] {
        changeFolderActivation(
            QPointer<ActivationManager>(&m_parts.activation), m_parts.userLists.collectionFontPaths(id), false);
    });
    menu->addSeparator();
    addItem(menu, tr("Renommer…"), this, [this, id, name] {
        startRenaming(Renaming { Renaming::Kind::collection, id }, name);
    });
    addItem(menu, tr("Supprimer"), this, [this, id] { m_parts.userLists.deleteCollection(id); });
}

void Sidebar::smartMenu(QMenu* menu, const QString& id, const QString& name)
{
    QAction* replace = addItem(menu, tr("Remplacer par les filtres actuels"), this,
        [this, id] { m_parts.browsing.updateSmartCollection(id); });
    // Greyed out while no filter is active.
    replace->setEnabled(m_parts.browsing.filters().isActive());
    addItem(menu, tr("Renommer…"), this, [this, id, name] {
        startRenaming(Renaming { Renaming::Kind::smart, id }, name);
    });
    menu->addSeparator();
    addItem(menu, tr("Supprimer"), this, [this, id] { m_parts.userLists.deleteSmartCollection(id); });
}

void Sidebar::tagMenu(QMenu* menu, const QString& tag)
{
    // A tag's key is its name, so it serves both as the key and as the name the alert starts from.
    addItem(menu, tr("Renommer…"), this, [this, tag] { startRenaming(Renaming { Renaming::Kind::tag, tag }, tag); });
    addItem(menu, tr("Supprimer le tag"), this, [this, tag] { m_parts.userLists.deleteTag(tag); });
}

void Sidebar::openNewCollection()
{
    // One new-collection alert at a time; a second request while it is open is ignored.
    if (m_newCollectionDialog)
        return;
    auto* dialog = new NamePromptDialog(tr("Nouvelle collection"), tr("Nom"), tr("Créer"), tr("Annuler"), this);
    dialog->setObjectName(QStringLiteral("NewCollectionAlert"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The alert starts with whatever the shared name holds, which the finished handler empties.
    dialog->setText(m_newCollectionName);
    connect(dialog, &NamePromptDialog::textChanged, this, [this](const QString& text) { m_newCollectionName = text; });
    // Every way out empties the field and closes the alert; only "Créer" creates.
    connect(dialog, &QDialog::finished, this, [this](int result) {
        // Trimmed before the empty check, so "  Titres  " creates "Titres" and a name of only
        // spaces creates nothing even when accepted.
        const QString name = trimmedName(m_newCollectionName);
        if (result == QDialog::Accepted && !name.isEmpty())
            m_parts.userLists.createCollection(name);
        m_newCollectionName.clear();
        m_showNewCollection = false;
        // Closed now, gone a little later: the next alert is a new one.
        m_newCollectionDialog.clear();
    });
    m_newCollectionDialog = dialog;
    dialog->open();
}

void Sidebar::startRenaming(const Renaming& renaming, const QString& currentName)
{
    // Only one rename alert at a time; a rename asked for while one is open is dropped.
    if (m_renameDialog)
        return;
    m_newCollectionName = currentName;
    // Remembered until the alert finishes, since the handler needs the kind and key to rename.
    m_renaming = renaming;
    auto* dialog = new NamePromptDialog(tr("Renommer"), tr("Nom"), tr("Renommer"), tr("Annuler"), this);
    dialog->setObjectName(QStringLiteral("RenameAlert"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setText(m_newCollectionName);
    connect(dialog, &NamePromptDialog::textChanged, this, [this](const QString& text) { m_newCollectionName = text; });
    connect(dialog, &QDialog::finished, this, [this](int result) {
        const QString name = trimmedName(m_newCollectionName);
        // The same trim and empty check as for a new collection; the kind picks which user-lists
        // rename is called with the stored key.
        if (result == QDialog::Accepted && !name.isEmpty() && m_renaming) {
            switch (m_renaming->kind) {
            case Renaming::Kind::collection:
                m_parts.userLists.renameCollection(m_renaming->key, name);
                break;
            case Renaming::Kind::tag:
                m_parts.userLists.renameTag(m_renaming->key, name);
                break;
            case Renaming::Kind::smart:
                m_parts.userLists.renameSmartCollection(m_renaming->key, name);
                break;
            }
        }
        // Every outcome ends by clearing the name, the target and the pointer, so the next rename
        // starts afresh.
        m_newCollectionName.clear();
        m_renaming.reset();
        m_renameDialog.clear();
    });
    m_renameDialog = dialog;
    dialog->open();
}

void Sidebar::openStopWatching(const WatchedFolder& folder)
{
    if (m_stopWatchingDialog)
        return;
    // A copy is kept for the handler, which removes by this copy's id when confirmed.
    m_folderToRemove = folder;
    const QString title = tr("Ne plus surveiller « %1 » ?").arg(SidebarModel::folderTitle(folder));
    auto* box = new QMessageBox(this);
    box->setObjectName(QStringLiteral("StopWatchingConfirmation"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowTitle(title);
    box->setText(title);
    box->setInformativeText(
        tr("Ses polices actives seront désactivées et disparaîtront de Glyphora. Aucun fichier n'est supprimé ni "
           "déplacé."));
    QPushButton* remove = box->addButton(tr("Ne plus surveiller"), QMessageBox::AcceptRole);
    remove->setObjectName(QStringLiteral("confirm"));
    QPushButton* cancel = box->addButton(tr("Annuler"), QMessageBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cancel"));
    // Enter and Escape both keep the folder: removing it takes a deliberate click.
    box->setDefaultButton(cancel);
    box->setEscapeButton(cancel);
    // box and remove are captured as raw pointers; the box is deleted only later, after this
    // handler has run, so both are still valid here.
    connect(box, &QDialog::finished, this, [this, box, remove] {
        // Only a click on the remove button removes; Escape and the cancel button leave
        // clickedButton elsewhere and keep the folder.
        if (box->clickedButton() == remove && m_folderToRemove)
            m_parts.library.removeWatchedFolder(m_folderToRemove->id);
        m_folderToRemove.reset();
        m_stopWatchingDialog.clear();
    });
    m_stopWatchingDialog = box;
    box->open();
}
