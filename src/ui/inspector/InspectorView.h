#pragma once

#include "app/SidebarSelection.h"
#include "core/FontRecord.h"
#include "render/SampleRenderQueue.h"
#include "ui/inspector/InspectorPanels.h"
#include "ui/inspector/InspectorParts.h"

#include <QStackedWidget>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>

class ContentUnavailableView;
class FaceRenderer;
class InspectorContent;
class Settings;

// The content of the main window's inspector column. It shows, from the parts of the state alone, the
// inspector of a Google Fonts family while the Google Fonts pane has a selected family that its catalogue
// holds, else the face inspector of the active library face, else an empty state. The choice is
// choose(), a function of plain values, run again whenever a value it reads changes.
//
// The face inspector is made at the first face and then handed each new face, so the panels it holds
// keep what the user set in them. Samples of the face are rendered by the column's own queue, so the
// browser's scrolling never holds them up and they never hold the browser up.
class InspectorView : public QStackedWidget {
    Q_OBJECT

public:
    struct Choice {
        enum class Kind { empty, face, google };
        Kind kind = Kind::empty;
        qsizetype googleIndex = -1; // the catalogue entry, for Kind::google
        std::optional<FontRecord> record; // for Kind::face
        bool operator==(const Choice& other) const = default;
    };

    // The Google Fonts side of the column: the catalogue's family names in catalogue order, and the
    // family inspector of the entry at an index. The view chooses again when GoogleFontsState's catalogue changes;
    // a source whose names come from elsewhere calls refresh() when they change.
    struct GoogleSource {
        std::function<QStringList()> familyNames;
        std::function<QWidget*(qsizetype index, QWidget* parent)> inspector;
    };

    // Step 1: on the Google Fonts pane with a selected family, the first catalogue entry of that name
    // (canonically equivalent names match); step 2: the active library face; else nothing.
    static Choice choose(const SidebarSelection& selection, const std::optional<QString>& googleFamily,
        const QStringList& catalogueNames, const std::optional<FontRecord>& activeRecord);

    // The renderer draws the samples of the face; it must outlive the view.
    InspectorView(InspectorParts parts, Settings& settings, FaceRenderer& renderer, QWidget* parent = nullptr);
    ~InspectorView() override;

    // The places of the face inspector that other parts fill. A face inspector already made is made again.
    void setPanels(InspectorPanels panels);
    void setGoogleSource(GoogleSource source);
    // Chooses again from the state; a hidden view waits until it is shown.
    void refresh();

    const Choice& choice() const { return m_choice; }
    ContentUnavailableView* emptyState() const { return m_empty; }
    // Null until the first face is shown.
    InspectorContent* content() const { return m_content; }
    QWidget* googlePage() const { return m_googlePage; }
    // The Google family inspector shown now; null when none is.
    QWidget* googleInspector() const { return m_googleInspector; }
    SampleRenderQueue& renderQueue() { return m_queue; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showGoogle(qsizetype index, const QString& name);
    void dropGoogle();

    InspectorParts m_parts;
    Settings& m_settings;
    SampleRenderQueue m_queue;
    InspectorPanels m_panels;
    GoogleSource m_google;
    Choice m_choice;
    ContentUnavailableView* m_empty;
    InspectorContent* m_content = nullptr;
    QWidget* m_googlePage;
    QWidget* m_googleInspector = nullptr;
    std::optional<std::pair<qsizetype, QString>> m_googleShown; // the entry the Google page was made for
    bool m_stale = true; // a change came while the column was hidden
};
