#pragma once

#include "app/DuplicatesPaneModel.h"
#include "ui/panes/PaneSlot.h"

#include <QWidget>

#include <functional>
#include <memory>

class ContentUnavailableView;
class FaceRenderer;
class QLabel;
class QPushButton;
class QScrollArea;
class QStackedLayout;
class SampleRenderQueue;

// The library clean-up pane, shown by the browser for the sidebar's "Doublons et conflits". A thin view
// over a DuplicatesPaneModel: the intro until the user starts a scan, the stage texts while it runs,
// then the report: a summary band, one section per kind with its groups (rows that open on their
// files), and the unreadable files. The only thing it does with a file is reveal it in the file manager.
//
// The results are rebuilt when a report arrives; a file list is built only when its group opens. Each
// file row draws the family name in the file's own first face, rendered off the main thread.
class DuplicatesView : public QWidget {
    Q_OBJECT

public:
    using Reveal = std::function<void(const QString& path)>;

    // The browser's side pane for the duplicates item: one for the browser's life, so a report stays
    // while the sidebar is elsewhere; it reveals files through reveal. The renderer must outlive the
    // browser.
    static PaneSlot::Pane pane(Reveal reveal, FaceRenderer& renderer);

    // Without a model the pane scans the program's search folders; without a reveal it asks the file
    // manager. The renderer must outlive the view.
    explicit DuplicatesView(FaceRenderer& renderer, QWidget* parent = nullptr,
        std::unique_ptr<DuplicatesPaneModel> model = nullptr, Reveal reveal = {});
    ~DuplicatesView() override;

    DuplicatesPaneModel& model() const { return *m_model; }
    ContentUnavailableView* intro() const { return m_intro; }
    QWidget* scanningView() const { return m_scanningView; }
    ContentUnavailableView* failedView() const { return m_failed; }
    QScrollArea* resultsView() const { return m_results; }
    QLabel* stageLabel() const { return m_stage; }

protected:
    void changeEvent(QEvent* event) override;

private:
    class GroupRow;

    void showCurrent();
    void rebuildResults();
    QWidget* summary(const DuplicatesPaneModel::Report& report, QWidget* parent);
    QWidget* section(const DuplicatesPaneModel::Section& section, QWidget* parent);
    QWidget* brokenSection(const DuplicatesPaneModel::Report& report, QWidget* parent);

    std::unique_ptr<DuplicatesPaneModel> m_model;
    Reveal m_reveal;
    std::unique_ptr<SampleRenderQueue> m_samples;
    QStackedLayout* m_panes;
    ContentUnavailableView* m_intro;
    QWidget* m_scanningView;
    ContentUnavailableView* m_failed;
    QLabel* m_stage = nullptr;
    QLabel* m_scanNote = nullptr;
    QScrollArea* m_results;
    QList<GroupRow*> m_rows;
};
