/*
 * Builds a family's secondary-click menu from the shared browser parts, the family and an optional
 * specimen exporter. The constructor builds once so the accessors answer before the first showing,
 * and every aboutToShow rebuilds all items from the user lists, browsing and library state. Most
 * actions capture by value what they act on at build time, while the reveal item reads m_reveal
 * only when triggered, so setReveal takes effect on items already built.
 */
#include "ui/browser/FontContextMenu.h"

#include "app/Browsing.h"
#include "app/CodeSnippets.h"
#include "app/LibraryState.h"
#include "app/UserLists.h"
#include "ui/widgets/ActivationToggle.h"
#include "ui/widgets/TagMenu.h"

#include <QCoro/QCoroTask>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QPointer>

#include <algorithm>

#include <exception>

namespace {

// Menus read a lone "&" as a mnemonic; names from data are shown as they are.
QString verbatimText(QString text)
{
    // Doubling each ampersand shows it literally: a collection named "Sans & Serif" becomes "Sans
    // && Serif" and is displayed unchanged.
    return text.replace(QLatin1Char('&'), QLatin1String("&&"));
}

} // namespace

FontContextMenu::FontContextMenu(const BrowserParts& parts, FontFamily family, SpecimenExport exporter, QWidget* parent)
    : QMenu(parent)
    , m_parts(parts)
    , m_family(std::move(family))
    , m_exporter(std::move(exporter))
    , m_reveal(parts.revealInFileManager)
{
    setObjectName(QStringLiteral("FontContextMenu"));
    // Rebuilding on each opening keeps titles such as the favourite toggle and the comparison
    // count true to the moment the menu appears.
    connect(this, &QMenu::aboutToShow, this, &FontContextMenu::rebuild);
    rebuild();
}

QList<FontFamily> FontContextMenu::comparisonFamilies(const Browsing& browsing, const LibraryState& library)
{
    // Walks the comparison set's PostScript names in order; a name with no record, or a record
    // whose family the library no longer finds, is skipped rather than failing the whole list.
    QList<FontFamily> families;
    for (const QString& postScriptName : browsing.comparisonSet()) {
        const std::optional<FontRecord> face = library.record(postScriptName);
        if (!face)
            continue;
        if (std::optional<FontFamily> family = library.familyNamed(face->family))
            families.append(std::move(*family));
    }
    return families;
}

void FontContextMenu::copyText(const QString& text)
{
    // The clipboard takes ownership of the mime data, so a fresh object is made for each copy and
    // only its plain text is set.
    auto* data = new QMimeData;
    data->setText(text);
    QGuiApplication::clipboard()->setMimeData(data);
}

void FontContextMenu::rebuild()
{
    // clear() drops the actions but not the separately created submenus, hence the deletes; the
    // conditional items' pointers are reset so the accessors report null when this build leaves
    // them out.
    clear();
    // Submenus are widgets of their own, not owned actions: they go with the items they belonged to.
    delete m_collections;
    delete m_tags;
    delete m_copy;
    m_collections = nullptr;
    m_activation = nullptr;
    m_export = nullptr;
    m_exportComparison = nullptr;

    const QString name = m_family.name;
    const FontRecord face = m_family.representative();
    UserLists& lists = m_parts.userLists;
    Browsing& browsing = m_parts.browsing;
    LibraryState& library = m_parts.library;

    // The title reflects the state at build time; the lambda toggles whatever the lists hold when
    // it runs.
    m_favorite = addAction(lists.isFavorite(name) ? tr("Retirer des favoris") : tr("Ajouter aux favoris"));
    connect(m_favorite, &QAction::triggered, this, [&lists, name] { lists.toggleFavorite(name); });

    // A toggle under one title: a face already compared leaves, a fifth face is refused by the state.
    m_compare = addAction(tr("Ajouter à la comparaison"));
    const QString postScriptName = face.postScriptName;
    connect(m_compare, &QAction::triggered, this,
        [&browsing, postScriptName] { browsing.toggleComparison(postScriptName); });

    // With no collections the submenu is not added and collectionMenu() stays null.
    if (!lists.collections().isEmpty()) {
        m_collections = addMenu(tr("Ajouter à la collection"));
        for (const UserLists::Collection& collection : lists.collections()) {
            QAction* item = m_collections->addAction(verbatimText(collection.name));
            const QString id = collection.id;
            connect(item, &QAction::triggered, this, [&lists, id, name] { lists.addToCollection(id, { name }); });
        }
    }

    m_tags = new TagMenu(lists, m_parts.prompts, { name }, this);
    addMenu(m_tags);

    // A partially active family is offered activation; a system family gets no activation item, so
    // activationAction() stays null.
    switch (library.activationState(m_family)) {
    case LibraryState::ActivationState::inactive:
    case LibraryState::ActivationState::partial:
        m_activation = addAction(tr("Activer pour toutes les apps"));
        connect(
            m_activation, &QAction::triggered, this, [library = QPointer<LibraryState>(&library), family = m_family] {
                ActivationToggle::switchActivation(library, family, true);
            });
        break;
    case LibraryState::ActivationState::active:
        m_activation = addAction(tr("Désactiver pour toutes les apps"));
        connect(
            m_activation, &QAction::triggered, this, [library = QPointer<LibraryState>(&library), family = m_family] {
                ActivationToggle::switchActivation(library, family, false);
            });
        break;
    case LibraryState::ActivationState::system:
        break;
    }

    addSeparator();
    m_copy = addMenu(tr("Copier"));
    addCopyItems();
    addSeparator();

    if (m_exporter) {
        // Copies of what the export needs: the panel is modal and the menu goes once it has closed.
        QWidget* window = parentWidget() ? parentWidget()->window() : nullptr;
        m_export = addAction(tr("Exporter une planche de spécimen…"));
        connect(m_export, &QAction::triggered, this, [&browsing, exporter = m_exporter, window, family = m_family] {
            exporter(window, { family }, browsing.previewText());
        });
        // The comparison export appears only with two faces or more in the set; %n picks the
        // plural form from that count.
        const qsizetype compared = browsing.comparisonSet().size();
        if (compared >= 2) {
            m_exportComparison
                = addAction(tr("Exporter la comparaison (%n polices)…", nullptr, static_cast<int>(compared)));
            connect(
                m_exportComparison, &QAction::triggered, this, [&browsing, &library, exporter = m_exporter, window] {
                    // The comparison families are resolved when the action runs, not when the menu
                    // was built.
                    exporter(window, comparisonFamilies(browsing, library), browsing.previewText());
                });
        }
        addSeparator();
    }

    m_revealAction = addAction(tr("Afficher le fichier dans le gestionnaire de fichiers"));
    const QString path = face.filePath;
    // A face with no file path, or a menu with no reveal call set, makes this item do nothing.
    connect(m_revealAction, &QAction::triggered, this, [this, path] {
        if (!path.isEmpty() && m_reveal)
            m_reveal(path);
    });
}

void FontContextMenu::addCopyItems()
{
    // Every text is computed now from the representative face and captured by copy, so each item
    // copies exactly what it was built with.
    const FontRecord face = m_family.representative();
    const struct {
        QString title;
        QString text;
    } items[] = {
        { tr("Nom PostScript"), face.postScriptName },
        { tr("Nom de la famille"), m_family.name },
        { tr("Règle CSS @font-face"), CodeSnippets::cssFontFace(face) },
        { tr("Font SwiftUI"), CodeSnippets::swiftUIFont(face) },
        { tr("font-family CSS"), CodeSnippets::cssFamily(m_family) },
    };
    for (const auto& item : items) {
        QAction* action = m_copy->addAction(item.title);
        connect(action, &QAction::triggered, this, [text = item.text] { copyText(text); });
    }
}
