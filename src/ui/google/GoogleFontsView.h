#pragma once

#include "app/Browsing.h"
#include "app/GoogleFilter.h"
#include "ui/google/GoogleParts.h"
#include "ui/panes/PaneSlot.h"

#include <QCoro/QCoroTask>

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <memory>
#include <optional>

class ContentUnavailableView;
class FaceRenderer;
class GoogleCompare;
class GoogleFamiliesModel;
class GoogleFontCard;
class GoogleWaterfall;
class PaneFrame;
class Panes;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QStackedLayout;
class QToolButton;
class SampleRenderQueue;
class VirtualItemView;

// The Google Fonts pane, in the browser's place while the sidebar selects Google Fonts: a header with
// the counts, a refresh button, the search field, the category and sort menus and the installed-only
// box; under it, by state, the catalogue's loading, its error with a retry, "Aucune famille", or the
// families that pass, as a grid of cards, a list of rows, the waterfall of one family or the comparison.
//
// The pane owns its search, category, order and installed-only choice, which start over with each new
// pane (the browser's slot makes one each time the sidebar enters Google Fonts); everything else is read
// from the state. Each time it comes on screen it starts loading the catalogue (a cached one younger
// than a week is kept), publishes the families it shows for the arrow keys (and again whenever their
// names or order change), and takes a pending focus request into its search field.
//
// Grid and list are the pane kit's virtualised views over the shown families keyed by name, in the kit's
// pane frame (which switches them with the waterfall and the comparison and has them follow the sample
// size and the keyboard focus); only the items near the viewport exist, and each asks for its family's
// preview font when it is bound. The filter runs over the whole catalogue at each change of what it
// depends on.
class GoogleFontsView : public QWidget {
    Q_OBJECT

public:
    using Sort = GoogleFilter::Sort;
    enum class Content { unavailable, loading, noMatch, compare, waterfall, grid, list };

    static constexpr int kHeaderPadding = 16;
    static constexpr int kHeaderSpacing = 10;
    static constexpr int kSearchMaximumWidth = 320;
    static constexpr int kNotePadding = 16;

    // The first that holds: no catalogue with an error, no catalogue, nothing shown, then the view mode.
    static Content contentFor(bool catalogEmpty, bool hasError, bool loading, bool shownEmpty, Browsing::ViewMode mode);
    // The grid's columns are at least six times the sample size wide, and never under 250.
    static int minimumColumnWidth(double previewSize);

    // The browser's side pane for Google Fonts: a new one each time the sidebar enters it, dropped when it
    // leaves. The renderer must outlive the browser.
    static PaneSlot::Pane pane(const GoogleParts& parts, FaceRenderer& renderer);
    // The browser's pane now, if any.
    static GoogleFontsView* in(const Panes& panes);

    GoogleFontsView(const GoogleParts& parts, FaceRenderer& renderer, QWidget* parent = nullptr);
    ~GoogleFontsView() override;

    // The pane's own choices.
    QString query() const;
    void setQuery(const QString& query);
    QString category() const { return m_criteria.category; }
    void setCategory(const QString& category);
    Sort sort() const { return m_criteria.sort; }
    void setSort(Sort sort);
    bool onlyInstalled() const { return m_criteria.onlyInstalled; }
    void setOnlyInstalled(bool only);

    const QList<GoogleFontFamily>& shown() const { return m_shown; }
    Content content() const { return m_content; }

    QLabel* titleLabel() const { return m_title; }
    QLabel* countsLabel() const { return m_counts; }
    QProgressBar* loadingIndicator() const { return m_loadingIndicator; }
    QToolButton* refreshButton() const { return m_refresh; }
    QLineEdit* searchField() const { return m_search; }
    QComboBox* categoryMenu() const { return m_categoryMenu; }
    QComboBox* sortMenu() const { return m_sortMenu; }
    QCheckBox* installedBox() const { return m_installedBox; }
    ContentUnavailableView* unavailableView() const { return m_unavailable; }
    QPushButton* retryButton() const { return m_retry; }
    QWidget* loadingView() const { return m_loading; }
    ContentUnavailableView* noMatchView() const { return m_noMatch; }
    VirtualItemView* gridView() const { return m_grid; }
    VirtualItemView* listView() const { return m_list; }
    // The list in the list mode, else the grid.
    VirtualItemView* itemView() const;
    // The card or row of the family in the grid or list of itemView(), if it is realised.
    GoogleFontCard* itemCard(const QString& family) const;
    GoogleFamiliesModel* model() const { return m_model; }
    GoogleWaterfall* waterfall() const { return m_waterfall; }
    GoogleCompare* compare() const { return m_compare; }
    // The licence note under the families of itemView().
    QLabel* licenseNote() const;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QWidget* buildHeader();
    void buildContent(QWidget* parent);
    QLabel* makeLicenseNote();
    void refresh();
    void refreshHeader();
    void showContent(Content content);
    void publish(bool force);
    void takeFocusRequest();
    void dropHiddenSelection();
    void drawColours();
    QCoro::Task<> loadWhileShown();

    const GoogleParts m_parts;
    FaceRenderer& m_renderer;
    std::unique_ptr<SampleRenderQueue> m_gridQueue;
    std::unique_ptr<SampleRenderQueue> m_listQueue;
    GoogleFilter::Criteria m_criteria;
    QList<GoogleFontFamily> m_shown;
    std::optional<QStringList> m_published; // the names last published for the arrow keys
    bool m_onScreen = false;
    quint64 m_loadGeneration = 0;
    Content m_content = Content::loading;

    QLabel* m_title = nullptr;
    QLabel* m_counts = nullptr;
    QProgressBar* m_loadingIndicator = nullptr;
    QToolButton* m_refresh = nullptr;
    QWidget* m_searchBox = nullptr;
    QLabel* m_searchSymbol = nullptr;
    QLineEdit* m_search = nullptr;
    QComboBox* m_categoryMenu = nullptr;
    QComboBox* m_sortMenu = nullptr;
    QCheckBox* m_installedBox = nullptr;

    QStackedLayout* m_contents = nullptr;
    ContentUnavailableView* m_unavailable = nullptr;
    QPushButton* m_retry = nullptr;
    QWidget* m_loading = nullptr;
    QLabel* m_loadingText = nullptr;
    ContentUnavailableView* m_noMatch = nullptr;
    GoogleFamiliesModel* m_model = nullptr;
    VirtualItemView* m_grid = nullptr;
    VirtualItemView* m_list = nullptr;
    QLabel* m_gridNote = nullptr;
    QLabel* m_listNote = nullptr;
    GoogleWaterfall* m_waterfall = nullptr;
    GoogleCompare* m_compare = nullptr;
    PaneFrame* m_frame = nullptr;
};
