/*
 * Runs the similar-fonts section. The constructor places four content widgets in the section:
 * build progress, invitation, no-match label and results list. It hides all four and then calls
 * refresh, which shows exactly one. Signals from the fingerprint index, the library and the
 * browsing only queue a refresh, so a burst of them in one event-loop turn leads to a single pass.
 * refresh picks the mode from the index's state; when vectors exist, fillRows searches and fills a
 * reusable pool of rows. A click on a row selects its face through the browsing.
 */
#include "ui/inspector/SimilarFontsPanel.h"

#include "app/Browsing.h"
#include "app/LibraryState.h"
#include "similarity/FingerprintIndex.h"
#include "ui/inspector/Section2.h"
#include "ui/inspector/SimilarFontRow.h"
#include "ui/widgets/HoverHelp.h"
#include "ui/widgets/Styles.h"
#include "ui/widgets/WrappedLabel.h"

#include <QCheckBox>
#include <QCoro/QCoroTask>
#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

constexpr auto kSimilarContext = "SimilarFontsPanel";
// The bar's range is 0 to this; a build progress of 0.4237 shows as lround(423.7) = 424 steps.
constexpr int kSimilarProgressSteps = 1000;
// Far above any likeness of unit vectors; keeps a stored vector of wild values printable.
constexpr float kLargestPercentage = 100000;

// The label is made without a parent and goes to whichever widget's layout it is added to.
QLabel* namedLabel(const QString& text, const QFont& font, const char* objectName)
{
    auto* label = new WrappedLabel;
    label->setText(text);
    label->setObjectName(QLatin1String(objectName));
    label->setFont(font);
    return label;
}

// Both roles are set, so one call colours labels and the check box alike.
void tone(QWidget* widget, const QColor& colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::ButtonText, colour);
    widget->setPalette(palette);
}

// Callers reach the layout through layout() and cast it to QVBoxLayout where they need
// box-specific calls.
QWidget* stack(int spacing, int topMargin, const char* objectName)
{
    auto* widget = new QWidget;
    widget->setObjectName(QLatin1String(objectName));
    auto* layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, topMargin, 0, 0);
    layout->setSpacing(spacing);
    return widget;
}

// Awaited by nobody: the index publishes the build's progress itself.
QCoro::Task<> analyse(QPointer<FingerprintIndex> fingerprints, QList<FontRecord> records)
{
    // The index may be gone by then; the pointer is checked once, before the build starts.
    if (!fingerprints)
        co_return;
    co_await fingerprints->build(std::move(records));
}

} // namespace

QString SimilarFontsPanel::sampleWord()
{
    return QStringLiteral("Hamburg");
}

int SimilarFontsPanel::percentage(float score)
{
    // NaN or an infinity would otherwise pass through the arithmetic below into lround.
    if (!std::isfinite(score))
        return 0;
    // Worked values: 0.2 gives 0, 0.675 gives 0.325 / 0.65 × 100 = 50, and 1 gives 100. A score
    // above 1 goes past 100 and is capped before rounding, so the result fits in an int.
    const float value = std::max(0.0f, score - 0.35f) / 0.65f * 100.0f;
    return int(std::lround(std::min(value, kLargestPercentage)));
}

SimilarFontsPanel::SimilarFontsPanel(FingerprintIndex& fingerprints, LibraryState& library, Browsing& browsing,
    StoredSwitch latinOnly, SampleRenderQueue& queue, FontRecord record, QWidget* parent)
    : InspectorPanel(parent)
    , m_fingerprints(fingerprints)
    , m_library(library)
    , m_browsing(browsing)
    , m_latinOnly(std::move(latinOnly))
    , m_queue(queue)
    , m_record(std::move(record))
    , m_section(new Section2({ kSimilarContext, QT_TRANSLATE_NOOP("SimilarFontsPanel", "Polices similaires") }, this))
    , m_building(stack(kBuildingSpacing, 0, "building"))
    , m_progress(new QProgressBar)
    , m_buildingText(namedLabel(
          tr("Analyse visuelle de la bibliothèque…"), Styles::font(Styles::kCaption2, QFont::Medium), "buildingText"))
    , m_invitation(stack(kInvitationSpacing, 0, "invitation"))
    , m_invitationText(namedLabel(tr("Glyphora compare les polices en analysant le dessin réel de leurs glyphes."),
          Styles::font(Styles::kCaption2, QFont::Medium), "invitationText"))
    , m_analyze(new QPushButton(tr("Analyser ma bibliothèque")))
    , m_noMatch(namedLabel(tr("Aucune correspondance trouvée."), Styles::font(Styles::kCaption), "noMatch"))
    , m_results(stack(0, 0, "results"))
    , m_latinToggle(new QCheckBox(tr("Écarter les polices non latines")))
{
    setObjectName(QStringLiteral("similarFontsPanel"));
    m_section->setObjectName(QStringLiteral("similarFontsSection"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_section);

    m_progress->setObjectName(QStringLiteral("progress"));
    m_progress->setRange(0, kSimilarProgressSteps);
    m_progress->setTextVisible(false);
    m_progress->setFixedHeight(6);
    m_building->layout()->addWidget(m_progress);
    m_building->layout()->addWidget(m_buildingText);

    m_analyze->setObjectName(QStringLiteral("analyzeButton"));
    m_analyze->setFont(Styles::font(Styles::kCaption));
    m_analyze->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_invitation->layout()->addWidget(m_invitationText);
    m_invitation->layout()->addWidget(m_analyze);
    // Keeps the fixed-size button at the leading edge under the wrapped text.
    static_cast<QVBoxLayout*>(m_invitation->layout())->setAlignment(m_analyze, Qt::AlignLeft);
    // The task is started and dropped; its progress comes back to the panel only through the
    // index's signals connected below.
    connect(m_analyze, &QPushButton::clicked, this,
        [this] { analyse(QPointer<FingerprintIndex>(&m_fingerprints), m_library.allRecords()); });

    m_latinToggle->setObjectName(QStringLiteral("latinToggle"));
    m_latinToggle->setFont(Styles::font(Styles::kCaption2, QFont::Medium));
    // The box starts from the stored switch; its toggled signal goes to setLatinOnly, which writes
    // the value back.
    m_latinToggle->setChecked(m_latinOnly.value());
    HoverHelp::attach(m_latinToggle,
        { kSimilarContext, QT_TRANSLATE_NOOP("SimilarFontsPanel", "Écritures non latines") },
        { kSimilarContext,
            QT_TRANSLATE_NOOP("SimilarFontsPanel",
                "Les polices arabes, indiennes ou asiatiques ont souvent un latin générique qui remonte à tort "
                "dans les résultats.") });
    connect(m_latinToggle, &QCheckBox::toggled, this, &SimilarFontsPanel::setLatinOnly);
    // The switch sits in the results stack, so it shows only in results mode, always below the
    // rows inserted above it.
    auto* toggleHolder = stack(0, kToggleTopMargin, "toggleHolder");
    toggleHolder->layout()->addWidget(m_latinToggle);
    auto* results = static_cast<QVBoxLayout*>(m_results->layout());
    results->addWidget(toggleHolder);

    // All four start hidden; showMode, reached through refresh below, reveals exactly one.
    for (QWidget* content : { m_building, m_invitation, static_cast<QWidget*>(m_noMatch), m_results }) {
        content->hide();
        m_section->addWidget(content);
    }
    drawColours();

    FingerprintIndex& index = m_fingerprints;
    // Every input only queues a refresh: progress can fire many times in one turn, and the search
    // should run once for all of them.
    connect(&index, &FingerprintIndex::isBuildingChanged, this, &SimilarFontsPanel::scheduleRefresh);
    connect(&index, &FingerprintIndex::progressChanged, this, &SimilarFontsPanel::scheduleRefresh);
    connect(&index, &FingerprintIndex::vectorsChanged, this, &SimilarFontsPanel::scheduleRefresh);
    connect(&m_library, &LibraryState::allRecordsChanged, this, &SimilarFontsPanel::scheduleRefresh);
    connect(&m_browsing, &Browsing::previewTextChanged, this, &SimilarFontsPanel::scheduleRefresh);
    // A direct call, so the panel has its mode before it is first shown.
    refresh();
}

SimilarFontsPanel::~SimilarFontsPanel() = default;

void SimilarFontsPanel::setRecord(const FontRecord& record)
{
    // An unchanged record costs no new search.
    if (record == m_record)
        return;
    m_record = FontRecord(record);
    // Another panel may have moved the shared switch meanwhile.
    const QSignalBlocker quiet(m_latinToggle);
    m_latinToggle->setChecked(latinOnly());
    refresh();
}

bool SimilarFontsPanel::latinOnly() const
{
    return m_latinOnly.value();
}

void SimilarFontsPanel::setLatinOnly(bool on)
{
    // setLatinOnly is also reached through the property, not just the box. The box is synced
    // quietly so that setting it does not call back here.
    if (m_latinToggle->isChecked() != on) {
        const QSignalBlocker quiet(m_latinToggle);
        m_latinToggle->setChecked(on);
    }
    // An unchanged value neither writes the store nor searches again.
    if (on == latinOnly())
        return;
    m_latinOnly.setValue(on);
    refresh();
}

QList<SimilarFontRow*> SimilarFontsPanel::rows() const
{
    // Pool rows beyond m_shownRows are hidden leftovers; outside results mode, no row counts as
    // shown.
    return m_mode == Mode::results ? m_rows.mid(0, m_shownRows) : QList<SimilarFontRow*>();
}

void SimilarFontsPanel::scheduleRefresh()
{
    // The flag stays set until the queued call runs, so calls in between are dropped. It is
    // cleared before refresh, so a signal raised during the pass queues one more. The queued call
    // is tied to this panel and is not run if the panel is destroyed first.
    if (m_refreshQueued)
        return;
    m_refreshQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_refreshQueued = false;
            refresh();
        },
        Qt::QueuedConnection);
}

void SimilarFontsPanel::refresh()
{
    const FingerprintIndex& index = m_fingerprints;
    // The order matches the section's priority: a running build wins, then a missing index means
    // the invitation, and only then a search.
    if (index.isBuilding()) {
        // Clamped first: a progress of 1.2 fills the bar, and a negative one empties it.
        m_progress->setValue(int(std::lround(std::clamp(index.progress(), 0.0, 1.0) * kSimilarProgressSteps)));
        showMode(Mode::building);
        return;
    }
    if (index.vectors().isEmpty()) {
        showMode(Mode::invitation);
        return;
    }
    // The search is the costly part: a panel hidden in a shown window (the inspector column put away)
    // leaves it for when it is shown again.
    if (!isVisible() && window()->isVisible()) {
        m_staleWhileHidden = true;
        return;
    }
    m_staleWhileHidden = false;
    fillRows();
}

void SimilarFontsPanel::fillRows()
{
    // Counted before the search, so searches that find nothing are counted too.
    ++m_searchCount;
    const QList<FingerprintIndex::Match> matches
        = m_fingerprints.similar(m_record.postScriptName, m_library.allRecords(), kLimit, latinOnly());
    if (matches.isEmpty()) {
        showMode(Mode::noMatch);
        return;
    }
    // With an empty preview text, each row shows its own family name set in its face. Otherwise
    // every row shows the fixed sample word.
    const QString sample = m_browsing.previewText().isEmpty() ? QString() : sampleWord();
    auto* layout = static_cast<QVBoxLayout*>(m_results->layout());
    // The pool only grows. Each new row's queue key comes from its position, "similarRow.0",
    // "similarRow.1" and so on, so keys never repeat.
    while (m_rows.size() < matches.size()) {
        auto* row = new SimilarFontRow(m_queue, QStringLiteral("similarRow.%1").arg(m_rows.size()));
        // Rows go above the switch, which stays last.
        layout->insertWidget(int(m_rows.size()), row);
        // The face is read at click time, so a reused row selects the match it shows now.
        connect(row, &SimilarFontRow::clicked, this, [this, row] { select(row->face()); });
        m_rows.append(row);
    }
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        SimilarFontRow* row = m_rows.at(i);
        if (i < matches.size()) {
            const FingerprintIndex::Match& match = matches.at(i);
            row->setMatch(match.face, match.score, sample.isEmpty() ? match.face.family : sample);
            row->show();
        } else {
            row->hide();
        }
    }
    // Set before showMode, so rows() reflects this search once the mode is results.
    m_shownRows = matches.size();
    showMode(Mode::results);
}

void SimilarFontsPanel::showMode(Mode mode)
{
    m_mode = mode;
    m_building->setVisible(mode == Mode::building);
    m_invitation->setVisible(mode == Mode::invitation);
    m_noMatch->setVisible(mode == Mode::noMatch);
    m_results->setVisible(mode == Mode::results);
}

void SimilarFontsPanel::select(const FontRecord& face)
{
    // Copies: the selection change may replace what the row holds.
    const QString family = face.family;
    const QString postScriptName = face.postScriptName;
    m_browsing.setSelectedFamily(family);
    m_browsing.setSelectedFace(postScriptName);
}

void SimilarFontsPanel::showEvent(QShowEvent* event)
{
    InspectorPanel::showEvent(event);
    // A show costs nothing unless refresh deferred a search while the panel was hidden.
    if (m_staleWhileHidden)
        refresh();
}

void SimilarFontsPanel::changeEvent(QEvent* event)
{
    InspectorPanel::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        drawColours();
}

void SimilarFontsPanel::drawColours()
{
    // The rows colour their own labels; only the panel's own texts are toned here.
    const QColor secondary = Styles::secondaryLabel(palette());
    for (QWidget* widget : { static_cast<QWidget*>(m_buildingText), static_cast<QWidget*>(m_invitationText),
             static_cast<QWidget*>(m_noMatch), static_cast<QWidget*>(m_latinToggle) })
        tone(widget, secondary);
}
