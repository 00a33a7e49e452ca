/*
 * Drives the inspector column's stacked pages. refresh() reads the sidebar selection, the Google
 * Fonts state and the active record, and lets choose() pick the empty page, the face page or the
 * Google page. One InspectorContent is created at the first face and then handed each new record.
 * A Google family inspector is made through m_google.inspector and dropped whenever another page
 * or another entry is shown. While the view is hidden it only marks itself stale, and it catches
 * up in showEvent.
 */
#include "ui/inspector/InspectorView.h"

#include "app/Browsing.h"
#include "app/GoogleFontsState.h"
#include "app/LibraryState.h"
#include "platform/Text.h"
#include "ui/inspector/InspectorContent.h"
#include "ui/widgets/ContentUnavailableView.h"

#include <QVBoxLayout>

#include <utility>

InspectorView::Choice InspectorView::choose(const SidebarSelection& selection,
    const std::optional<QString>& googleFamily, const QStringList& catalogueNames,
    const std::optional<FontRecord>& activeRecord)
{
    // Returns the index of the first matching catalogue name: names {"A", "B"} with the selected
    // family "B" give google at index 1. A selected family missing from the catalogue falls
    // through to the face case.
    if (selection.kind() == SidebarSelection::Kind::googleFonts && googleFamily) {
        for (qsizetype i = 0; i < catalogueNames.size(); ++i) {
            if (Text::canonicallyEqual(catalogueNames.at(i), *googleFamily))
                return { Choice::Kind::google, i, std::nullopt };
        }
    }
    if (activeRecord)
        return { Choice::Kind::face, -1, activeRecord };
    return {};
}

InspectorView::InspectorView(InspectorParts parts, Settings& settings, FaceRenderer& renderer, QWidget* parent)
    : QStackedWidget(parent)
    , m_parts(std::move(parts))
    , m_settings(settings)
    , m_queue(renderer)
    , m_empty(new ContentUnavailableView(QStringLiteral("hand.tap"), tr("Aucune sélection"), this))
    , m_googlePage(new QWidget(this))
{
    setObjectName(QStringLiteral("InspectorView"));
    m_empty->setDescription(tr("Choisissez une police pour voir ses détails."));
    m_googlePage->setObjectName(QStringLiteral("GooglePage"));
    auto* googleLayout = new QVBoxLayout(m_googlePage);
    googleLayout->setContentsMargins(0, 0, 0, 0);
    addWidget(m_empty);
    addWidget(m_googlePage);
    // Starts on the empty page. If the view is hidden, the refresh() below leaves m_stale set and
    // showEvent chooses later.
    setCurrentWidget(m_empty);

    // Every signal that can change choose()'s inputs triggers refresh. Each braced list needs all
    // its signals to share one member-pointer type.
    for (auto changed : { &LibraryState::allRecordsChanged, &LibraryState::familiesChanged })
        connect(&m_parts.library, changed, this, &InspectorView::refresh);
    for (auto changed :
        { &Browsing::sidebarSelectionChanged, &Browsing::selectedFamilyChanged, &Browsing::selectedFaceChanged })
        connect(&m_parts.browsing, changed, this, &InspectorView::refresh);
    for (auto changed : { &GoogleFontsState::googleSelectedFamilyChanged, &GoogleFontsState::googleCatalogChanged })
        connect(&m_parts.google, changed, this, &InspectorView::refresh);
    refresh();
}

// The column's widgets go before the queue they use.
InspectorView::~InspectorView()
{
    // Deleted here because members such as m_queue are destroyed before QStackedWidget's
    // destructor deletes the child widgets.
    delete m_content;
    m_content = nullptr;
}

void InspectorView::setPanels(InspectorPanels panels)
{
    // Panels reach InspectorContent only through its constructor. If one already exists it is
    // deleted, and refresh() makes a new one for the current face. Before the first face the
    // panels are only stored.
    m_panels = std::move(panels);
    if (!m_content)
        return;
    delete m_content;
    m_content = nullptr;
    m_choice = {};
    refresh();
}

void InspectorView::setGoogleSource(GoogleSource source)
{
    m_google = std::move(source);
    // Drops the inspector made by the previous source, since the same index may name another entry
    // in the new one.
    dropGoogle();
    refresh();
}

void InspectorView::refresh()
{
    // A hidden column (the toolbar button put it away) does no work while the selection moves; it
    // chooses again when it comes back on screen.
    if (!isVisible()) {
        m_stale = true;
        return;
    }
    m_stale = false;
    // Without both callbacks the catalogue counts as empty, so choose() never picks google.
    const QStringList names = m_google.familyNames && m_google.inspector ? m_google.familyNames() : QStringList();
    const Choice choice = choose(m_parts.browsing.sidebarSelection(), m_parts.google.googleSelectedFamily(), names,
        m_parts.browsing.activeRecord());
    m_choice = choice;
    // A glyph map is a sheet over the face the column shows: once the column no longer shows a face (its
    // file went, or now holds another family), the map goes with it instead of showing what is gone.
    if (m_content && choice.kind != Choice::Kind::face)
        m_content->closeGlyphMap();
    switch (choice.kind) {
    case Choice::Kind::empty:
        dropGoogle();
        setCurrentWidget(m_empty);
        return;
    case Choice::Kind::face:
        dropGoogle();
        if (m_content) {
            m_content->setRecord(*choice.record);
        } else {
            m_content = new InspectorContent(m_parts, m_settings, m_queue, m_panels, *choice.record, this);
            addWidget(m_content);
        }
        setCurrentWidget(m_content);
        return;
    case Choice::Kind::google:
        // choose() returned an index into this same names list, so at() is in range.
        showGoogle(choice.googleIndex, names.at(choice.googleIndex));
        setCurrentWidget(m_googlePage);
        return;
    }
}

void InspectorView::showEvent(QShowEvent* event)
{
    QStackedWidget::showEvent(event);
    if (m_stale)
        refresh();
}

void InspectorView::showGoogle(qsizetype index, const QString& name)
{
    // The entry is keyed by index and NFC-normalised name, so a refresh for the same entry keeps
    // the inspector already shown.
    const std::pair<qsizetype, QString> entry { index, Text::nfc(name) };
    if (m_googleInspector && m_googleShown == entry)
        return;
    dropGoogle();
    m_googleInspector = m_google.inspector(index, m_googlePage);
    // A null result leaves the page empty and m_googleShown unset, so the next refresh tries
    // again.
    if (!m_googleInspector)
        return;
    m_googleShown = entry;
    m_googlePage->layout()->addWidget(m_googleInspector);
}

void InspectorView::dropGoogle()
{
    // Cleared even when there is no inspector, so the next showGoogle always builds one afresh.
    m_googleShown.reset();
    if (!m_googleInspector)
        return;
    // Later: the inspector may be handling the event that led here.
    m_googleInspector->hide();
    m_googleInspector->deleteLater();
    m_googleInspector = nullptr;
}
