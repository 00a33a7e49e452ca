#pragma once

#include "app/Filters.h"
#include "app/SidebarSelection.h"
#include "core/FontFamily.h"
#include "core/FontRecord.h"
#include "platform/Text.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

class FolderLibrary;
class LibraryState;
class Settings;
class UserLists;

// What the user chose to look at in the library: the sidebar selection, search text and filters, the
// selection and comparison, the preview text and size (kept in the user defaults), the view mode, and
// where the browser scrolls and the keyboard steps. The families those choices show are VisibleFamilies'.
class Browsing : public QObject {
    Q_OBJECT

    Q_PROPERTY(Filters filters READ filters WRITE setFilters NOTIFY filtersChanged)
    Q_PROPERTY(SidebarSelection sidebarSelection READ sidebarSelection WRITE setSidebarSelection NOTIFY
            sidebarSelectionChanged)
    Q_PROPERTY(
        std::optional<QString> selectedFamily READ selectedFamily WRITE setSelectedFamily NOTIFY selectedFamilyChanged)
    Q_PROPERTY(std::optional<QString> selectedFace READ selectedFace WRITE setSelectedFace NOTIFY selectedFaceChanged)
    Q_PROPERTY(QStringList comparisonSet READ comparisonSet WRITE setComparisonSet NOTIFY comparisonSetChanged)
    Q_PROPERTY(QString previewText READ previewText WRITE setPreviewText NOTIFY previewTextChanged)
    Q_PROPERTY(double previewSize READ previewSize WRITE setPreviewSize NOTIFY previewSizeChanged)
    Q_PROPERTY(Browsing::ViewMode viewMode READ viewMode WRITE setViewMode NOTIFY viewModeChanged)
    Q_PROPERTY(Browsing::ViewMode effectiveViewMode READ effectiveViewMode NOTIFY effectiveViewModeChanged)
    Q_PROPERTY(std::optional<QString> scrollTarget READ scrollTarget WRITE setScrollTarget NOTIFY scrollTargetChanged)
    Q_PROPERTY(std::optional<Browsing::KeyboardFocus> keyboardFocus READ keyboardFocus NOTIFY keyboardFocusChanged)

public:
    // The browser's view mode, in case order.
    enum class ViewMode { grid, list, waterfall, compare };
    Q_ENUM(ViewMode)

    static QList<ViewMode> allViewModes();
    static QString rawValue(ViewMode mode);
    // Exactly one of the raw texts (case and accents count); nothing otherwise.
    static std::optional<ViewMode> viewModeFromRawValue(const QString& rawValue);
    static QString label(ViewMode mode);
    static QString helpText(ViewMode mode);

    // The keyboard stepping position; the step is raised at every move, so focusing the same family
    // again is still a new value.
    struct KeyboardFocus {
        QString family;
        qint64 step = 0;
        bool operator==(const KeyboardFocus& other) const
        {
            return step == other.step && Text::canonicallyEqual(family, other.family);
        }
    };

    // Reads the preview text and size from the user defaults. From now on the choices leave what the
    // library and the lists take away: a watched folder, a collection, a tag, a smart collection that goes
    // while the sidebar shows it gives way to `all` (so the browser never stays on a selection that no
    // sidebar row holds), and the tag filter follows a renamed or deleted tag.
    Browsing(Settings& settings, const LibraryState& library, const FolderLibrary& folders, UserLists& lists);

    // Filters, selection and display.
    const Filters& filters() const { return m_filters; }
    void setFilters(const Filters& filters);
    const SidebarSelection& sidebarSelection() const { return m_sidebarSelection; }
    void setSidebarSelection(const SidebarSelection& selection);
    const std::optional<QString>& selectedFamily() const { return m_selectedFamily; }
    void setSelectedFamily(const std::optional<QString>& family);
    const std::optional<QString>& selectedFace() const { return m_selectedFace; }
    void setSelectedFace(const std::optional<QString>& postScriptName);
    const QStringList& comparisonSet() const { return m_comparisonSet; }
    void setComparisonSet(const QStringList& postScriptNames);
    const QString& previewText() const { return m_previewText; }
    // Written to the user defaults at every assignment, changed or not.
    void setPreviewText(const QString& text);
    // The size slider's range. A stored or assigned size outside it is brought to its nearest end (a
    // size that is not a number leaves the size as it is): samples, rows and cards grow with the size.
    static constexpr double kMinimumPreviewSize = 12;
    static constexpr double kMaximumPreviewSize = 110;
    static double boundedPreviewSize(double points, double otherwise);
    double previewSize() const { return m_previewSize; }
    // Written to the user defaults at every assignment, changed or not.
    void setPreviewSize(double points);
    ViewMode viewMode() const { return m_viewMode; }
    void setViewMode(ViewMode mode);
    // The mode the panes actually show: the duplicates view offers no mode and shows the grid, while
    // `viewMode` itself stays as chosen.
    ViewMode effectiveViewMode() const;
    const std::optional<QString>& scrollTarget() const { return m_scrollTarget; }
    void setScrollTarget(const std::optional<QString>& family);
    const std::optional<KeyboardFocus>& keyboardFocus() const { return m_keyboardFocus; }
    bool isCompared(const QString& postScriptName) const;

    // The comparison set (at most four entries; a fifth is refused silently) and reveal.
    void toggleComparison(QString postScriptName);
    // Shows the face's family in the whole library, on that face: filters back to their defaults, the
    // whole library selected, the browser asked to scroll to the family.
    void reveal(FontRecord face);
    // Likewise, on the family's representative face.
    void reveal(FontFamily family);
    // The selected face, else the representative face of the selected family; nothing when the library
    // holds neither.
    std::optional<FontRecord> activeRecord() const;

    // The current filters as a new smart collection, which the sidebar then shows with the filters
    // cleared: they are the user's work, cleared only once a collection holds them.
    void saveFiltersAsSmartCollection(QString name);
    // The current filters as the smart collection's own; true only when they were written.
    bool updateSmartCollection(QString id);

    // For the state's other parts.
    void setKeyboardFocus(const std::optional<KeyboardFocus>& focus);
    // Selects `all` when the selection is of that kind with that key.
    void leaveSelection(SidebarSelection::Kind kind, const QString& key);

signals:
    void filtersChanged();
    void sidebarSelectionChanged();
    void selectedFamilyChanged();
    void selectedFaceChanged();
    void comparisonSetChanged();
    void previewTextChanged();
    void previewSizeChanged();
    void viewModeChanged();
    void effectiveViewModeChanged();
    void scrollTargetChanged();
    void keyboardFocusChanged();

private:
    // Runs the setter of a sidebar selection or view mode, telling effective-mode observers on a change.
    template <typename Change> void keepingEffectiveViewMode(Change change);
    void revealOn(const QString& family, const QString& postScriptName);
    // A watched folder that leaves the list while the sidebar shows it (a folder a new parent folder took
    // in, the managed library once its files are all back) gives way to `all`.
    void followWatchedFolders();
    void followUserLists();

    Settings& m_settings;
    const LibraryState& m_library;
    const FolderLibrary& m_folders;
    UserLists& m_lists;
    Filters m_filters;
    SidebarSelection m_sidebarSelection;
    std::optional<QString> m_selectedFamily;
    std::optional<QString> m_selectedFace;
    QStringList m_comparisonSet;
    QString m_previewText;
    double m_previewSize = 34;
    ViewMode m_viewMode = ViewMode::grid;
    std::optional<QString> m_scrollTarget;
    std::optional<KeyboardFocus> m_keyboardFocus;
};
