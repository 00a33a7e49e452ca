// The user's choices, the view modes, comparison and reveal, and how the choices follow the lists.
#include "app/Browsing.h"

#include "app/ComparisonSet.h"
#include "app/LibraryState.h"
#include "app/ObservedValue.h"
#include "app/UserLists.h"
#include "library/FolderLibrary.h"
#include "platform/Settings.h"

#include <algorithm>
#include <cmath>

namespace {

const QString kPreviewTextKey = QStringLiteral("previewText");
const QString kPreviewSizeKey = QStringLiteral("previewSize");
// Used both when no size is stored and when the stored one is not finite.
constexpr double kDefaultPreviewSize = 34;

// Removes the text canonically equal to `text`; true when one was there.
bool removeText(QSet<QString>& set, const QString& text)
{
    // A linear scan, because the set hashes exact text while canonically equal strings may differ
    // in code points; only the first match is removed.
    for (auto it = set.begin(); it != set.end(); ++it) {
        if (Text::canonicallyEqual(*it, text)) {
            set.erase(it);
            return true;
        }
    }
    return false;
}

} // namespace

Browsing::Browsing(Settings& settings, const LibraryState& library, const FolderLibrary& folders, UserLists& lists)
    : m_settings(settings)
    , m_library(library)
    , m_folders(folders)
    , m_lists(lists)
{
    // A stored empty text is kept: only a missing or non-text value falls back to the product name.
    m_previewText = m_settings.string(kPreviewTextKey).value_or(QStringLiteral("Glyphora"));
    // A stored size outside the slider's range is clamped, for example 200 becomes 110; a
    // non-finite one gives 34.
    m_previewSize
        = boundedPreviewSize(m_settings.number(kPreviewSizeKey).value_or(kDefaultPreviewSize), kDefaultPreviewSize);
    // Connected in the constructor, so the selection follows removals from the start.
    followWatchedFolders();
    followUserLists();
}

QList<Browsing::ViewMode> Browsing::allViewModes()
{
    return { ViewMode::grid, ViewMode::list, ViewMode::waterfall, ViewMode::compare };
}

// `compare` leaves the switch for the final return, so every path returns a text.
QString Browsing::rawValue(ViewMode mode)
{
    switch (mode) {
    case ViewMode::grid:
        return QStringLiteral("grid");
    case ViewMode::list:
        return QStringLiteral("list");
    case ViewMode::waterfall:
        return QStringLiteral("waterfall");
    case ViewMode::compare:
        break;
    }
    return QStringLiteral("compare");
}

std::optional<Browsing::ViewMode> Browsing::viewModeFromRawValue(const QString& rawValue)
{
    // Exact text comparison against each of the four modes in turn.
    for (const ViewMode mode : allViewModes()) {
        if (Browsing::rawValue(mode) == rawValue)
            return mode;
    }
    return std::nullopt;
}

QString Browsing::label(ViewMode mode)
{
    switch (mode) {
    case ViewMode::grid:
        return tr("Grille");
    case ViewMode::list:
        return tr("Liste");
    case ViewMode::waterfall:
        return tr("Cascade");
    case ViewMode::compare:
        break;
    }
    return tr("Comparer");
}

QString Browsing::helpText(ViewMode mode)
{
    switch (mode) {
    case ViewMode::grid:
        return tr("Les polices en vignettes.");
    case ViewMode::list:
        return tr("Une ligne par famille, avec ses graisses.");
    case ViewMode::waterfall:
        return tr("La police sélectionnée à toutes les tailles.");
    case ViewMode::compare:
        break;
    }
    return tr("Jusqu'à quatre polices côte à côte, sur le même texte.");
}

Browsing::ViewMode Browsing::effectiveViewMode() const
{
    // The duplicates view offers no mode at all; every other selection offers all four.
    if (m_sidebarSelection.kind() == SidebarSelection::Kind::duplicates)
        return ViewMode::grid;
    return m_viewMode;
}

template <typename Change> void Browsing::keepingEffectiveViewMode(Change change)
{
    // The effective mode is read before and after the setter, so leaving the duplicates view while
    // viewMode is list also emits effectiveViewModeChanged, besides the setter's own signal.
    const ViewMode before = effectiveViewMode();
    change();
    if (effectiveViewMode() != before)
        emit effectiveViewModeChanged();
}

void Browsing::setFilters(const Filters& filters)
{
    ObservedValue::assign(this, m_filters, filters, &Browsing::filtersChanged);
}

void Browsing::setSidebarSelection(const SidebarSelection& selection)
{
    keepingEffectiveViewMode(
        [&] { ObservedValue::assign(this, m_sidebarSelection, selection, &Browsing::sidebarSelectionChanged); });
}

void Browsing::setSelectedFamily(const std::optional<QString>& family)
{
    ObservedValue::assign(this, m_selectedFamily, family, &Browsing::selectedFamilyChanged);
}

void Browsing::setSelectedFace(const std::optional<QString>& postScriptName)
{
    ObservedValue::assign(this, m_selectedFace, postScriptName, &Browsing::selectedFaceChanged);
}

void Browsing::setComparisonSet(const QStringList& postScriptNames)
{
    ObservedValue::assign(this, m_comparisonSet, postScriptNames, &Browsing::comparisonSetChanged);
}

void Browsing::setPreviewText(const QString& text)
{
    ObservedValue::assign(this, m_previewText, text, &Browsing::previewTextChanged);
    // Written to the settings even when the text did not change.
    m_settings.setValue(kPreviewTextKey, m_previewText);
}

double Browsing::boundedPreviewSize(double points, double otherwise)
{
    // Example: 8 becomes 12, 34 stays 34, 200 becomes 110, and NaN or infinity gives `otherwise`.
    return std::isfinite(points) ? std::clamp(points, kMinimumPreviewSize, kMaximumPreviewSize) : otherwise;
}

void Browsing::setPreviewSize(double points)
{
    // The current size is the fallback, so a non-finite input leaves the size as it is.
    ObservedValue::assign(
        this, m_previewSize, boundedPreviewSize(points, m_previewSize), &Browsing::previewSizeChanged);
    m_settings.setValue(kPreviewSizeKey, m_previewSize);
}

void Browsing::setViewMode(ViewMode mode)
{
    keepingEffectiveViewMode([&] { ObservedValue::assign(this, m_viewMode, mode, &Browsing::viewModeChanged); });
}

void Browsing::setScrollTarget(const std::optional<QString>& family)
{
    ObservedValue::assign(this, m_scrollTarget, family, &Browsing::scrollTargetChanged);
}

void Browsing::setKeyboardFocus(const std::optional<KeyboardFocus>& focus)
{
    ObservedValue::assign(this, m_keyboardFocus, focus, &Browsing::keyboardFocusChanged);
}

void Browsing::leaveSelection(SidebarSelection::Kind kind, const QString& key)
{
    // The key is compared canonically, so an id whose code points differ but reads the same still
    // matches.
    if (m_sidebarSelection.kind() == kind && Text::canonicallyEqual(m_sidebarSelection.key(), key))
        setSidebarSelection(SidebarSelection::all());
}

void Browsing::followWatchedFolders()
{
    connect(&m_folders, &FolderLibrary::foldersChanged, this, [this] {
        // Runs at every change of the folder list: a shown folder that the list no longer holds
        // sends the selection back to `all`.
        if (m_sidebarSelection.kind() == SidebarSelection::Kind::folder && !m_folders.folder(m_sidebarSelection.key()))
            setSidebarSelection(SidebarSelection::all());
    });
    // Before anything goes, so the browser never shows a folder that is being removed.
    connect(&m_library, &LibraryState::removingWatchedFolder, this,
        [this](const QString& id) { leaveSelection(SidebarSelection::Kind::folder, id); });
}

void Browsing::followUserLists()
{
    // A shown collection that goes changes the selection, and so the visible families.
    connect(&m_lists, &UserLists::collectionDeleted, this,
        [this](const QString& id) { leaveSelection(SidebarSelection::Kind::collection, id); });
    connect(&m_lists, &UserLists::smartCollectionDeleted, this,
        [this](const QString& id) { leaveSelection(SidebarSelection::Kind::smart, id); });
    connect(&m_lists, &UserLists::tagRenamed, this, [this](const QString& oldTag, const QString& newTag) {
        // A renamed tag that the sidebar shows moves the selection to the new name rather than to
        // `all`.
        if (m_sidebarSelection.kind() == SidebarSelection::Kind::tag
            && Text::canonicallyEqual(m_sidebarSelection.key(), oldTag))
            setSidebarSelection(SidebarSelection::tag(newTag));
        Filters filters = m_filters;
        // The tag filter is replaced only when it held the old tag; otherwise setFilters is not
        // called at all.
        if (removeText(filters.tags, oldTag)) {
            filters.tags.insert(newTag);
            setFilters(filters);
        }
    });
    connect(&m_lists, &UserLists::tagDeleted, this, [this](const QString& tag) {
        leaveSelection(SidebarSelection::Kind::tag, tag);
        Filters filters = m_filters;
        if (removeText(filters.tags, tag))
            setFilters(filters);
    });
}

void Browsing::saveFiltersAsSmartCollection(QString name)
{
    // With no id returned, nothing changes: the filters stay and the selection stays.
    const std::optional<QString> id = m_lists.saveSmartCollection(std::move(name), m_filters);
    if (!id)
        return;
    // The filters are cleared before the new smart collection is selected, so they do not apply a
    // second time on top of the collection's own copy.
    setFilters(Filters());
    setSidebarSelection(SidebarSelection::smart(*id));
}

bool Browsing::updateSmartCollection(QString id)
{
    return m_lists.updateSmartCollection(std::move(id), m_filters);
}

std::optional<FontRecord> Browsing::activeRecord() const
{
    // A selected face that the library no longer holds falls through to the selected family.
    if (m_selectedFace) {
        if (std::optional<FontRecord> face = m_library.record(*m_selectedFace))
            return face;
    }
    if (m_selectedFamily) {
        const QHash<QString, FontFamily>& families = m_library.familyByName();
        // The family is looked up under the normalized form of its name.
        const auto it = families.constFind(Text::nfc(*m_selectedFamily));
        if (it != families.constEnd())
            return it->representativeFace();
    }
    return std::nullopt;
}

bool Browsing::isCompared(const QString& postScriptName) const
{
    // Names are compared canonically, so two differently normalized forms of one PostScript name
    // count as one entry.
    return std::any_of(m_comparisonSet.cbegin(), m_comparisonSet.cend(),
        [&](const QString& name) { return Text::canonicallyEqual(name, postScriptName); });
}

void Browsing::toggleComparison(QString postScriptName)
{
    // The signal is sent only when toggle returns true.
    if (ComparisonSet::toggle(m_comparisonSet, postScriptName))
        emit comparisonSetChanged();
}

void Browsing::reveal(FontRecord face)
{
    revealOn(face.family, face.postScriptName);
}

void Browsing::reveal(FontFamily family)
{
    // The family's representative face becomes the selected face.
    revealOn(family.name, family.representative().postScriptName);
}

void Browsing::revealOn(const QString& family, const QString& postScriptName)
{
    // A whole new filter set: observers hear of it even when the filters already were the defaults.
    m_filters = Filters();
    // The plain assignment sidesteps any equality test, so the signal is emitted here directly.
    emit filtersChanged();
    // The filters are cleared and `all` is selected before the family, face and scroll target are
    // set.
    setSidebarSelection(SidebarSelection::all());
    setSelectedFamily(family);
    setSelectedFace(postScriptName);
    setScrollTarget(family);
}
