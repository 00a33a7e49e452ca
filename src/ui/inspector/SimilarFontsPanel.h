#pragma once

#include "core/FontRecord.h"
#include "ui/inspector/InspectorPanels.h"

#include <QList>
#include <QWidget>

class Browsing;
class FingerprintIndex;
class LibraryState;
class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;
class SampleRenderQueue;
class Section2;
class SimilarFontRow;

// The inspector's "Polices similaires" section for one face. It shows exactly one of, in this order:
// the progress of a fingerprint build while one runs; an invitation to analyse the library while no
// fingerprint exists; else the faces of other families whose glyphs look most like this one (at most
// eight, one per family, best first) with the switch that leaves out faces of non-Latin scripts, or
// "Aucune correspondance trouvée." when there is none.
//
// The search runs on the main thread, so it runs only when its inputs change (the fingerprint index's
// build state, progress and vectors, the library's records, the preview text, the switch, the face),
// coalesced into one pass per turn of the event loop, never while painting and never while the panel
// is hidden (a hidden panel searches when it is shown again). Samples render off the main thread.
class SimilarFontsPanel : public InspectorPanel {
    Q_OBJECT
    Q_PROPERTY(Mode mode READ mode)
    Q_PROPERTY(bool latinOnly READ latinOnly WRITE setLatinOnly)

public:
    enum class Mode { building, invitation, noMatch, results };
    Q_ENUM(Mode)

    static constexpr int kLimit = 8;
    static constexpr int kBuildingSpacing = 4;
    static constexpr int kInvitationSpacing = 5;
    static constexpr int kToggleTopMargin = 4;

    // The word the rows show while the preview text is not empty (the preview text itself never shows).
    static QString sampleWord();
    // The likeness shown for a score: 0 up to 0.35, 100 at 1, linear between, rounded half away from
    // zero; a score that is not a finite number shows 0.
    static int percentage(float score);

    // Matches come from the fingerprints among the library's records; a row's click selects its face in
    // the browsing, whose preview text decides the rows' sample. The switch is kept in the user default
    // latinOnly names, shared by every panel. Samples are drawn through the queue, which must outlive the
    // panel.
    SimilarFontsPanel(FingerprintIndex& fingerprints, LibraryState& library, Browsing& browsing, StoredSwitch latinOnly,
        SampleRenderQueue& queue, FontRecord record, QWidget* parent = nullptr);
    ~SimilarFontsPanel() override;

    const FontRecord& record() const { return m_record; }
    // Shows another face (copied first: callers may hand over a record the change itself replaces).
    void setRecord(const FontRecord& record) override;

    Mode mode() const { return m_mode; }
    bool latinOnly() const;
    void setLatinOnly(bool on);

    Section2* section() const { return m_section; }
    QProgressBar* progressBar() const { return m_progress; }
    QPushButton* analyzeButton() const { return m_analyze; }
    QLabel* noMatchLabel() const { return m_noMatch; }
    QCheckBox* latinToggle() const { return m_latinToggle; }
    // The rows shown now, best first.
    QList<SimilarFontRow*> rows() const;
    // How many searches ran (the views are held to one per change through it).
    qint64 searchCount() const { return m_searchCount; }

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void scheduleRefresh();
    void refresh();
    void showMode(Mode mode);
    void fillRows();
    void select(const FontRecord& face);
    void drawColours();

    FingerprintIndex& m_fingerprints;
    LibraryState& m_library;
    Browsing& m_browsing;
    StoredSwitch m_latinOnly;
    SampleRenderQueue& m_queue;
    FontRecord m_record;
    Mode m_mode = Mode::invitation;
    bool m_refreshQueued = false;
    bool m_staleWhileHidden = false;
    qint64 m_searchCount = 0;

    Section2* m_section;
    QWidget* m_building;
    QProgressBar* m_progress;
    QLabel* m_buildingText;
    QWidget* m_invitation;
    QLabel* m_invitationText;
    QPushButton* m_analyze;
    QLabel* m_noMatch;
    QWidget* m_results;
    QList<SimilarFontRow*> m_rows; // made once, reused; the first `m_shownRows` are shown
    qsizetype m_shownRows = 0;
    QCheckBox* m_latinToggle;
};
