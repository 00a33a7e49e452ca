// The browsing state's values, the view modes, comparison, reveal and keyboard stepping.
#include "app/Browsing.h"

#include "app/AdobeFontsState.h"
#include "app/AppState.h"
#include "app/GoogleFontsState.h"
#include "app/HostActions.h"
#include "app/ObservedValue.h"
#include "app/VisibleFamilies.h"
#include "library/FolderLibrary.h"
#include "platform/Settings.h"

#include <algorithm>
#include <cmath>

namespace {

const QString kPreviewTextKey = QStringLiteral("previewText");
const QString kPreviewSizeKey = QStringLiteral("previewSize");
constexpr double kDefaultPreviewSize = 34;

} // namespace

Browsing::Browsing(AppState& state)
    : m_state(state)
{
    // A stored empty text is kept: only a missing or non-text value falls back to the product name.
    m_previewText = m_state.settings().string(kPreviewTextKey).value_or(QStringLiteral("Glyphora"));
    m_previewSize = boundedPreviewSize(
        m_state.settings().number(kPreviewSizeKey).value_or(kDefaultPreviewSize), kDefaultPreviewSize);
}

QList<Browsing::ViewMode> Browsing::allViewModes()
{
    return { ViewMode::grid, ViewMode::list, ViewMode::waterfall, ViewMode::compare };
}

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
    m_state.settings().setValue(kPreviewTextKey, m_previewText);
}

double Browsing::boundedPreviewSize(double points, double otherwise)
{
    return std::isfinite(points) ? std::clamp(points, kMinimumPreviewSize, kMaximumPreviewSize) : otherwise;
}

void Browsing::setPreviewSize(double points)
{
    ObservedValue::assign(
        this, m_previewSize, boundedPreviewSize(points, m_previewSize), &Browsing::previewSizeChanged);
    m_state.settings().setValue(kPreviewSizeKey, m_previewSize);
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
    if (m_sidebarSelection.kind() == kind && Text::canonicallyEqual(m_sidebarSelection.key(), key))
        setSidebarSelection(SidebarSelection::all());
}

void Browsing::followWatchedFolders()
{
    const FolderLibrary& folders = m_state.folderLibrary();
    connect(&folders, &FolderLibrary::foldersChanged, this, [this, &folders] {
        if (m_sidebarSelection.kind() == SidebarSelection::Kind::folder && !folders.folder(m_sidebarSelection.key()))
            setSidebarSelection(SidebarSelection::all());
    });
}

bool Browsing::isCompared(const QString& postScriptName) const
{
    return std::any_of(m_comparisonSet.cbegin(), m_comparisonSet.cend(),
        [&](const QString& name) { return Text::canonicallyEqual(name, postScriptName); });
}

void Browsing::toggleComparison(QString postScriptName)
{
    if (AppState::toggle(m_comparisonSet, postScriptName))
        emit comparisonSetChanged();
}

void Browsing::reveal(FontRecord face)
{
    revealOn(face.family, face.postScriptName);
}

void Browsing::reveal(FontFamily family)
{
    revealOn(family.name, family.representative().postScriptName);
}

void Browsing::revealOn(const QString& family, const QString& postScriptName)
{
    // A whole new filter set: observers hear of it even when the filters already were the defaults.
    m_filters = Filters();
    emit filtersChanged();
    setSidebarSelection(SidebarSelection::all());
    setSelectedFamily(family);
    setSelectedFace(postScriptName);
    setScrollTarget(family);
}

void Browsing::step(int delta)
{
    switch (m_sidebarSelection.kind()) {
    case SidebarSelection::Kind::googleFonts:
        m_state.google().stepGoogle(delta);
        return;
    case SidebarSelection::Kind::adobeFonts:
        m_state.adobe().stepAdobe(delta);
        return;
    case SidebarSelection::Kind::duplicates:
        return;
    default:
        stepLibrary(delta);
    }
}

void Browsing::stepLibrary(int delta)
{
    const QList<FontFamily> families = m_state.visibleFamilies().families();
    if (families.isEmpty())
        return;
    // A selected family that the filters hide counts as no selection.
    std::optional<qsizetype> current;
    if (m_selectedFamily) {
        for (qsizetype i = 0; i < families.size(); ++i) {
            if (Text::canonicallyEqual(families.at(i).name, *m_selectedFamily)) {
                current = i;
                break;
            }
        }
    }
    const FontFamily& family = families.at(AppState::index(current, delta, families.size()));
    setSelectedFamily(family.name);
    setSelectedFace(family.representative().postScriptName);
    // The raised step makes reaching the same family again a change the lists still follow.
    setKeyboardFocus(KeyboardFocus { family.name, (m_keyboardFocus ? m_keyboardFocus->step : 0) + 1 });
    m_state.hostActions().applyShuffled(family.representative());
}
