#pragma once

#include "adobe/AdobeFilter.h"
#include "adobe/AdobeFontFamily.h"
#include "ui/adobe/AdobeParts.h"
#include "ui/panes/PaneSlot.h"

#include <QList>
#include <QStringList>
#include <QWidget>

#include <memory>
#include <optional>

class AdobeFamiliesModel;
class CompareView;
class ContentUnavailableView;
class PaneFrame;
class FaceRenderer;
class QButtonGroup;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedLayout;
class QToolButton;
class SampleRenderQueue;
class VirtualItemView;
class WaterfallView;

// The browser's pane while the sidebar selects Adobe Fonts: the families of Creative Cloud's font list
// as the state last read it, under a header with the counts, an explanation, a search box that opens the
// Adobe Fonts search page, a scope picker and a filter field. The families show as rows or cards (in the
// list and grid modes), or the browser's waterfall or comparison takes their place; an unavailable list
// shows its reason with a retry button. The pane only reads: activation happens in Creative Cloud.
//
// The pane owns its scope, filter and search texts; the browser makes a new pane each time the sidebar
// comes to Adobe Fonts (pane()), so they start over. It publishes the families it shows, in order, to
// AdobeFontsState's adobeArrowFamilies whenever their names change, for keyboard stepping.
//
// Changes of the state are collected and handled on the next turn of the event loop, so a burst (a new
// record list changes several properties) costs one pass over the families.
class AdobeFontsView : public QWidget {
    Q_OBJECT

public:
    using Scope = AdobeFilter::Scope;
    enum class Content { unavailable, noFamily, grid, list, waterfall, compare };

    // The browser's side pane for Adobe Fonts: a new one at each arrival, removed on leaving. The renderer
    // must outlive the browser.
    static PaneSlot::Pane pane(const AdobeParts& parts, FaceRenderer& renderer);

    // The texts of the header's counts and of the empty list.
    static QString countsText(const AdobeFilter::Counts& counts);
    static QString shadowedText(qint64 shadowed);
    static QString noFamilyDescription(Scope scope);

    AdobeFontsView(const AdobeParts& parts, FaceRenderer& renderer, QWidget* parent = nullptr);
    ~AdobeFontsView() override;

    Scope scope() const { return m_scope; }
    void setScope(Scope scope);
    QString filterText() const;
    QString adobeQuery() const;
    // Opens the Adobe Fonts search page for the query without its outer spaces and tabs; nothing for an
    // empty one. The field keeps its text.
    void searchOnAdobe();

    // Handles the changes collected so far now, instead of on the next turn of the event loop.
    void flush();
    Content content() const { return m_content; }
    // The families listed now, in order.
    const QList<AdobeFontFamily>& shownFamilies() const;

    QLabel* countsLabel() const { return m_counts; }
    QLabel* shadowedLabel() const { return m_shadowed; }
    QLineEdit* searchField() const { return m_search; }
    QPushButton* searchButton() const { return m_searchButton; }
    QList<QToolButton*> scopeButtons() const { return m_scopeButtons; }
    QLineEdit* filterField() const { return m_filter; }
    ContentUnavailableView* unavailableView() const { return m_unavailable; }
    QPushButton* retryButton() const { return m_retry; }
    ContentUnavailableView* noFamilyView() const { return m_noFamily; }
    VirtualItemView* gridView() const { return m_grid; }
    VirtualItemView* listView() const { return m_list; }
    WaterfallView* waterfallView() const { return m_waterfall; }
    CompareView* compareView() const { return m_compare; }
    QLabel* note() const { return m_note; }
    QLabel* explanation() const { return m_explanation; }

protected:
    void changeEvent(QEvent* event) override;

private:
    QWidget* buildHeader();
    QWidget* buildContent();
    void scheduleRefresh();
    void refresh();
    void refreshHeader();
    void refreshContent();
    void publish(const QList<AdobeFontFamily>& shown);
    void showContent(Content content);
    void refreshSearchButton();
    // The toned texts carry colours of their own, worked out from the pane's palette: they are worked out
    // again when the appearance changes.
    void drawColours();

    const AdobeParts m_parts;
    FaceRenderer& m_renderer;
    Scope m_scope = Scope::active;
    AdobeFamiliesModel* m_model;
    std::unique_ptr<SampleRenderQueue> m_gridQueue;
    std::unique_ptr<SampleRenderQueue> m_listQueue;
    // The names last published, in canonical form; none before the first publication.
    std::optional<QStringList> m_published;
    Content m_content = Content::unavailable;
    bool m_refreshPosted = false;

    QLabel* m_counts = nullptr;
    QLabel* m_shadowed = nullptr;
    QLabel* m_explanation = nullptr;
    QLineEdit* m_search = nullptr;
    QPushButton* m_searchButton = nullptr;
    QButtonGroup* m_scopeGroup = nullptr;
    QList<QToolButton*> m_scopeButtons;
    QLineEdit* m_filter = nullptr;
    QStackedLayout* m_contents = nullptr;
    ContentUnavailableView* m_unavailable = nullptr;
    QPushButton* m_retry = nullptr;
    ContentUnavailableView* m_noFamily = nullptr;
    QWidget* m_scrolled = nullptr;
    QStackedLayout* m_scrolledViews = nullptr;
    VirtualItemView* m_grid = nullptr;
    VirtualItemView* m_list = nullptr;
    QLabel* m_note = nullptr;
    WaterfallView* m_waterfall = nullptr;
    CompareView* m_compare = nullptr;
    PaneFrame* m_frame = nullptr;
};
