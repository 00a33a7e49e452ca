/*
 * Builds the inspector column for one font record: a scroll area whose single column stacks fixed
 * places (specimen, activation, faces, tags, identity, metrics, coverage, license, file, and
 * panels supplied by other parts), each created once in the constructor, hidden, and shown or
 * hidden along with its separator through setShown. showRecord fills every place from m_record,
 * and setRecord swaps the record, then reopens an open glyph map on a newer version of its file
 * and scrolls back to the top for another face. Library, activation and folder signals call
 * refreshFamily again, while returned folders call readAgainIn to read the samples again. The
 * glyph map sheet comes from a factory in m_panels, is tracked in m_glyphMap, and
 * showAllGlyphsChanged reports whether it is open.
 */
#include "ui/inspector/InspectorContent.h"

#include "app/LibraryState.h"
#include "core/RecordFace.h"
#include "core/ScriptCoverage.h"
#include "library/ActivationManager.h"
#include "library/FolderLibrary.h"
#include "platform/Text.h"
#include "render/SampleRenderQueue.h"
#include "ui/inspector/ActivationSection.h"
#include "ui/inspector/FieldList.h"
#include "ui/inspector/FlowLayout.h"
#include "ui/inspector/InspectorFaceRow.h"
#include "ui/inspector/InspectorSections.h"
#include "ui/inspector/InspectorTags.h"
#include "ui/inspector/LanguageChip.h"
#include "ui/inspector/Section2.h"
#include "ui/panes/QueuedSampleLabel.h"
#include "ui/widgets/Badge.h"
#include "ui/widgets/ClampedText.h"
#include "ui/widgets/LayoutPause.h"
#include "ui/widgets/LinkButton.h"
#include "ui/widgets/ScrollingColumn.h"
#include "ui/widgets/SelectableText.h"
#include "ui/widgets/Styles.h"
#include "ui/widgets/Symbols.h"

#include <QDialog>
#include <QEvent>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollBar>
#include <QVBoxLayout>

#include <cmath>
#include <utility>

namespace {

// Translation context passed with every section title and badge text below, the same one the
// QT_TRANSLATE_NOOP markers name, so the marked strings and the looked-up ones agree.
constexpr auto kContext = "InspectorContent";
constexpr int kLicenseSymbolSize = 11;

// The colours a label takes from the label hierarchy; kept on the label so that a switch between light
// and dark can draw it again.
using Tone = Styles::Tone;
// Holds the Tone as an int. changeEvent repaints only the widgets that carry this property and
// leaves all others alone.
constexpr auto kToneProperty = "inspectorTone";

// The colour is worked out from the palette passed in at call time and is not tracked afterwards,
// so a later palette change needs another call.
void paintTone(QWidget* widget, Tone tone, const QPalette& from)
{
    Styles::setTextColour(widget, Styles::toneColour(tone, from));
}

// Records the tone before painting and returns the widget itself, so a new-expression can be
// wrapped inline and the result assigned straight to a member.
template <typename T> T* toned(T* widget, Tone tone, const QPalette& from)
{
    widget->setProperty(kToneProperty, static_cast<int>(tone));
    paintTone(widget, tone, from);
    return widget;
}

QLabel* textLabel(const QString& text, const QFont& font, QWidget* parent = nullptr)
{
    return ScrollingColumn::wrappedLabel(text, font, parent);
}

QFont caption()
{
    return Styles::font(Styles::kCaption);
}

QFont caption2()
{
    return Styles::font(Styles::kCaption2, QFont::Medium);
}

// The section is made without a parent; it becomes a child of whatever widget owns the layout it
// is later added to.
Section2* section(const char* title, const char* objectName)
{
    auto* result = new Section2({ kContext, title });
    result->setObjectName(QLatin1String(objectName));
    return result;
}

// Variable, color and mono reuse the family badge kinds. Italic has no such kind, so it breaks out
// of the switch to a blue badge with its own translated label, and any value the switch does not
// list ends there too.
Badge* traitBadge(InspectorSections::Trait trait)
{
    using Trait = InspectorSections::Trait;
    switch (trait) {
    case Trait::variable:
        return Badge::create(FamilyBadges::Kind::variable);
    case Trait::color:
        return Badge::create(FamilyBadges::Kind::color);
    case Trait::mono:
        return Badge::create(FamilyBadges::Kind::mono);
    case Trait::italic:
        break;
    }
    return new Badge({ kContext, QT_TRANSLATE_NOOP("InspectorContent", "Italique") }, Styles::blue());
}

// A fixed vertical policy together with following the sample's height makes the rendered sample
// set the row height, while the label stretches across the column's width.
QueuedSampleLabel* sampleLabel(SampleRenderQueue& queue, const char* objectName)
{
    auto* label = new QueuedSampleLabel(queue);
    label->setObjectName(QLatin1String(objectName));
    label->setFollowsSampleHeight(true);
    label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return label;
}

} // namespace

// Built once, on first call. Its five entries fix how many sample labels makeSpecimen creates, and
// showSpecimen pairs label i with line i, so both stay in step through this list.
const QStringList& InspectorContent::sampleLines()
{
    static const QStringList lines = { QStringLiteral("ABCDEFGHIJKLM"), QStringLiteral("NOPQRSTUVWXYZ"),
        QStringLiteral("abcdefghijklm"), QStringLiteral("nopqrstuvwxyz"), QStringLiteral("0123456789") };
    return lines;
}

InspectorContent::InspectorContent(InspectorParts parts, Settings& settings, SampleRenderQueue& queue,
    InspectorPanels panels, FontRecord record, QWidget* parent)
    : QScrollArea(parent)
    , m_parts(std::move(parts))
    , m_settings(settings)
    , m_queue(queue)
    , m_panels(std::move(panels))
    , m_record(std::move(record))
    , m_column(new QWidget)
    , m_layout(new QVBoxLayout(m_column))
{
    setObjectName(QStringLiteral("InspectorContent"));
    ScrollingColumn::setUp(this);
    m_column->setObjectName(QStringLiteral("InspectorColumn"));
    // The column is as wide as the pane, never wider: what cannot shrink further wraps (values wrap
    // anywhere when they must) rather than pushing the column past the pane's edge.
    m_column->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_layout->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    m_layout->setSpacing(kSpacing);

    // Places are built in enum order, so their order in the layout matches the order of Place.
    // Each separator is added before its widget, so it sits just above it.
    for (int i = 0; i < kPlaceCount; ++i) {
        const auto place = static_cast<Place>(i);
        Slot& current = slot(place);
        // The specimen is the only place given no separator; setShown checks for one before
        // touching it.
        if (place != Place::specimen) {
            current.separator = toned(new QFrame(m_column), Tone::separator, palette());
            current.separator->setFrameShape(QFrame::HLine);
            current.separator->setFrameShadow(QFrame::Plain);
            current.separator->setFixedHeight(1);
            current.separator->hide();
            m_layout->addWidget(current.separator);
        }
        switch (place) {
        case Place::specimen:
            current.widget = makeSpecimen();
            break;
        case Place::activation:
            current.widget = m_activation = new ActivationSection(m_parts.library, m_parts.folderLibrary, m_column);
            break;
        case Place::faces: {
            m_faces = new Section2({ kContext, QT_TRANSLATE_N_NOOP("InspectorContent", "%n graisses") }, m_column);
            m_faces->setObjectName(QStringLiteral("facesSection"));
            m_faceRowsLayout = new QVBoxLayout;
            m_faceRowsLayout->setContentsMargins(0, 0, 0, 0);
            m_faceRowsLayout->setSpacing(kFaceRowSpacing);
            m_faces->addLayout(m_faceRowsLayout);
            current.widget = m_faces;
            break;
        }
        case Place::tags:
            current.widget = m_tags = new InspectorTags(m_parts.userLists, m_record.family, m_column);
            break;
        case Place::identity:
            current.widget = makeIdentity();
            break;
        case Place::metrics:
            current.widget = makeMetrics();
            break;
        case Place::coverage:
            current.widget = makeCoverage();
            break;
        case Place::license:
            current.widget = makeLicense();
            break;
        case Place::file:
            current.widget = makeFile();
            break;
        // Places with no case here (the panel places) start as an empty placeholder; refreshPanels
        // later replaces it with a panel or keeps it hidden.
        default:
            current.widget = new QWidget(m_column);
            break;
        }
        // Everything starts hidden; only setShown reveals a place.
        current.widget->hide();
        m_layout->addWidget(current.widget);
    }
    // The trailing stretch keeps the places packed at the top when the column is shorter than the
    // viewport.
    m_layout->addStretch(1);
    setWidget(m_column);

    // Activation, faces and the panel places are left out: refreshFamily and refreshPanels, both
    // reached through showRecord, decide whether those show.
    for (Place place :
        { Place::specimen, Place::tags, Place::identity, Place::metrics, Place::coverage, Place::license, Place::file })
        setShown(place, true);
    showRecord();

    // All four signals that can change a family's membership or activation rerun refreshFamily;
    // foldersReturned only asks for the samples to be read again.
    connect(&m_parts.library, &LibraryState::familiesChanged, this, &InspectorContent::refreshFamily);
    connect(&m_parts.activation, &ActivationManager::activePathsChanged, this, &InspectorContent::refreshFamily);
    connect(&m_parts.library, &LibraryState::installedCopiesChanged, this, &InspectorContent::refreshFamily);
    connect(&m_parts.folderLibrary, &FolderLibrary::foldersChanged, this, &InspectorContent::refreshFamily);
    connect(&m_parts.library, &LibraryState::foldersReturned, this, &InspectorContent::readAgainIn);
}

// The sheet was handed the window, not this column, so nothing else here deletes it when the
// column goes.
InspectorContent::~InspectorContent()
{
    if (m_glyphMap)
        delete m_glyphMap.data();
}

// An equal record returns at once and keeps the scroll position and any open sheet. Both flags are
// computed before the move because m_record is overwritten. For example, another face of the same
// collection file makes both flags true: the sheet reopens and the column scrolls to the top. An
// empty path never counts as the same file.
void InspectorContent::setRecord(FontRecord record)
{
    if (record == m_record)
        return;
    // Canonical comparison, so two differently normalised spellings of one PostScript name count
    // as the same face.
    const bool anotherFace = !Text::canonicallyEqual(record.postScriptName, m_record.postScriptName);
    const bool sameFile = !record.filePath.isEmpty() && record.filePath == m_record.filePath;
    m_record = std::move(record);
    showRecord();
    // An open glyph map lists the version of its file it was opened on, while its cells draw whatever the
    // file holds now: a newer version opens it again, so its header, list and cells all show the file the
    // column shows. A face of another file leaves it as it is: the map is of its file.
    if (m_glyphMap && sameFile) {
        dropGlyphMap();
        presentGlyphMap();
    }
    // Another face is read from its specimen down, wherever the column stood for the last one (a click
    // on a similar font far down the column); the same face, updated, stays where the reader is.
    if (anotherFace)
        verticalScrollBar()->setValue(0);
}

// The pause spans every update, so the column lays itself out once rather than after each section
// changes.
void InspectorContent::showRecord()
{
    const LayoutPause pause(m_column);
    showSpecimen();
    refreshFamily();
    m_tags->setFamily(m_record.family);
    refreshPanels();
    showFacts();
}

// Listed in Place order, which is also the order in the layout.
QList<InspectorContent::Place> InspectorContent::shownPlaces() const
{
    QList<Place> places;
    for (int i = 0; i < kPlaceCount; ++i) {
        if (m_slots[static_cast<size_t>(i)].shown)
            places.append(static_cast<Place>(i));
    }
    return places;
}

QWidget* InspectorContent::placeWidget(Place place) const
{
    return slot(place).widget;
}

QFrame* InspectorContent::separator(Place place) const
{
    return slot(place).separator;
}

// Spare rows that showFaces cleared and hid for reuse have no face and are left out.
QList<InspectorFaceRow*> InspectorContent::faceRows() const
{
    QList<InspectorFaceRow*> rows;
    for (InspectorFaceRow* row : m_faceRows) {
        if (row->face())
            rows.append(row);
    }
    return rows;
}

// Null while the slot holds the empty placeholder rather than a panel.
InspectorPanel* InspectorContent::panel(Place place) const
{
    return qobject_cast<InspectorPanel*>(slot(place).widget);
}

// replaceWidget hands back the layout item it removed, which is deleted here. The new widget takes
// its visibility from the slot's shown flag, and deleteLater defers the old widget's deletion to
// the event loop, so any call still running inside it returns first.
void InspectorContent::replace(Place place, QWidget* widget)
{
    Slot& current = slot(place);
    QWidget* old = current.widget;
    delete m_layout->replaceWidget(old, widget);
    current.widget = widget;
    widget->setVisible(current.shown);
    old->hide();
    old->deleteLater();
}

// The flag is kept in the slot so that replace can give a new widget the same visibility.
void InspectorContent::setShown(Place place, bool shown)
{
    Slot& current = slot(place);
    current.shown = shown;
    if (current.separator)
        current.separator->setVisible(shown);
    current.widget->setVisible(shown);
}

// ---- Specimen ----

QWidget* InspectorContent::makeSpecimen()
{
    auto* specimen = new QWidget(m_column);
    specimen->setObjectName(QStringLiteral("specimen"));
    auto* layout = new QVBoxLayout(specimen);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kSpecimenSpacing);

    // The family name is clamped to two lines and styled as a bold headline in the primary tone.
    m_familyName = toned(new ClampedText(QString(), 2, specimen), Tone::primary, palette());
    m_familyName->setObjectName(QStringLiteral("familyName"));
    m_familyName->setFont(Styles::font(Styles::kHeadline, QFont::Bold));
    layout->addWidget(m_familyName);

    m_styleName = toned(textLabel(QString(), caption(), specimen), Tone::secondary, palette());
    m_styleName->setObjectName(QStringLiteral("styleName"));
    layout->addWidget(m_styleName);

    auto* frame = new QWidget(specimen);
    auto* frameLayout = new QVBoxLayout(frame);
    frameLayout->setContentsMargins(0, kSpecimenPadding, 0, kSpecimenPadding);
    // Large sample; its sampleChanged drives the unreadable note because fallback use is only
    // known once it has rendered.
    m_specimen = sampleLabel(m_queue, "specimenSample");
    m_specimen->setCentredHorizontally(true);
    frameLayout->addWidget(m_specimen);
    layout->addWidget(frame);
    connect(m_specimen, &SampleLabel::sampleChanged, this, &InspectorContent::showWhetherTheFileReads);

    m_unreadable = toned(textLabel(QString(), caption(), specimen), Tone::secondary, palette());
    m_unreadable->setObjectName(QStringLiteral("unreadableNote"));
    m_unreadable->hide();
    layout->addWidget(m_unreadable);

    auto* lines = new QVBoxLayout;
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(kSampleLineSpacing);
    for (qsizetype i = 0; i < sampleLines().size(); ++i) {
        QueuedSampleLabel* line = sampleLabel(m_queue, "sampleLine");
        lines->addWidget(line);
        m_sampleLabels.append(line);
    }
    layout->addLayout(lines);

    // The button exists only when a glyph map factory was supplied; otherwise m_glyphButton stays
    // null, and showSpecimen and openGlyphMap both check for that.
    if (m_panels.glyphMap) {
        m_glyphButton = new LinkButton(QString(), QStringLiteral("square.grid.3x3"), Styles::kCaption, specimen);
        m_glyphButton->setObjectName(QStringLiteral("glyphMapButton"));
        connect(m_glyphButton, &LinkButton::clicked, this, &InspectorContent::openGlyphMap);
        layout->addWidget(m_glyphButton, 0, Qt::AlignLeft);
    }
    return specimen;
}

void InspectorContent::showSpecimen()
{
    m_familyName->setText(m_record.family);
    m_styleName->setText(InspectorSections::styleText(m_record));

    // One Content is filled once and reused for every label. Only the key, text and size change,
    // so all labels draw the same face from the same file stamp; the third line, for example, gets
    // key "sample.2" and text "abcdefghijklm".
    QueuedSampleLabel::Content content;
    content.face = QueuedSampleLabel::locate(m_record);
    content.fileStamp = m_record.fileStamp();
    content.postScriptName = m_record.postScriptName;
    content.key = QStringLiteral("specimen");
    content.text = QStringLiteral("Ag");
    content.pixelSize = kSpecimenSize;
    m_specimen->setContent(content);
    content.pixelSize = kSampleSize;
    for (qsizetype i = 0; i < m_sampleLabels.size(); ++i) {
        content.key = QStringLiteral("sample.%1").arg(i);
        content.text = sampleLines().at(i);
        m_sampleLabels.at(i)->setContent(content);
    }
    // Checked now as well, since the specimen may already hold a sample from the previous record
    // and emit no change.
    showWhetherTheFileReads();

    if (m_glyphButton)
        m_glyphButton->setText(tr("Voir tous les glyphes (%1)").arg(static_cast<qlonglong>(m_record.glyphCount)));
}

// A file broken in place (cut short by a sync tool, a disk error) leaves the specimen in the fallback face;
// this says why. Whether the file was read before it broke (its face still located) or only after (no
// face in it to locate), the sample falls back all the same. A file that is gone altogether is the
// missing-fonts list's to tell.
void InspectorContent::showWhetherTheFileReads()
{
    // The note shows only when a sample exists, it used the fallback, the record has a path, and
    // that path is still a regular file. With no sample yet, or a missing file, it stays hidden.
    const std::optional<FaceRenderer::Sample>& sample = m_specimen->sample();
    const bool unreadable = sample && sample->metrics.usedFallback && !m_record.filePath.isEmpty()
        && QFileInfo(m_record.filePath).isFile();
    if (unreadable)
        m_unreadable->setText(RecordFace::noLongerReadsText(m_record));
    m_unreadable->setVisible(unreadable);
}

void InspectorContent::readAgainIn(const QStringList& folders)
{
    // Matches on the folder plus a slash, so a returned "/a/Fonts" covers "/a/Fonts/x.otf" but not
    // "/a/Fonts2/x.otf".
    const bool inside = std::any_of(folders.cbegin(), folders.cend(),
        [this](const QString& folder) { return m_record.filePath.startsWith(folder + QLatin1Char('/')); });
    if (!inside)
        return;
    // Located again first: a face not found in its file while the disk was away may be found there now.
    showSpecimen();
    // Only labels that never got a reading try again; those already drawn are left alone.
    m_specimen->readAgainIfUnread();
    for (QueuedSampleLabel* label : std::as_const(m_sampleLabels))
        label->readAgainIfUnread();
}

void InspectorContent::openGlyphMap()
{
    // Does nothing without a factory, and never opens a second sheet while one is open.
    if (!m_panels.glyphMap || m_glyphMap)
        return;
    presentGlyphMap();
}

void InspectorContent::closeGlyphMap()
{
    if (!m_glyphMap)
        return;
    dropGlyphMap();
    // The flag is cleared here because dropGlyphMap cuts the finished handler that would otherwise
    // clear it.
    setShowAllGlyphs(false);
}

// Requires an open sheet. It is disconnected before closing, so its finished handler, if closing
// finishes it, does not clear the flag or schedule a second deleteLater. That leaves setRecord
// free to present a new sheet right after.
void InspectorContent::dropGlyphMap()
{
    QDialog* old = std::exchange(m_glyphMap, nullptr);
    old->disconnect(this);
    old->close();
    old->deleteLater();
}

void InspectorContent::presentGlyphMap()
{
    QDialog* sheet = m_panels.glyphMap(m_record, window());
    // The factory may decline to make a sheet, in which case the flag stays off and nothing is
    // tracked.
    if (!sheet) {
        setShowAllGlyphs(false);
        return;
    }
    m_glyphMap = sheet;
    // Runs when the sheet finishes by any route other than dropGlyphMap. It captures its own
    // sheet, so it deletes that one even if m_glyphMap has since changed.
    connect(sheet, &QDialog::finished, this, [this, sheet] {
        m_glyphMap = nullptr;
        setShowAllGlyphs(false);
        sheet->deleteLater();
    });
    // The flag is raised before open so listeners see it while the sheet appears.
    setShowAllGlyphs(true);
    sheet->open();
}

void InspectorContent::setShowAllGlyphs(bool shown)
{
    // Emits only on a real change, so repeated closes or opens send no duplicate signal.
    if (shown == m_showAllGlyphs)
        return;
    m_showAllGlyphs = shown;
    emit showAllGlyphsChanged(shown);
}

// ---- Family: activation and faces ----

void InspectorContent::refreshFamily()
{
    // No family of that name leaves m_family null and is treated as system activation; the
    // sections call then decides which of the two places show.
    m_family = m_parts.library.familyNamed(m_record.family);
    const LibraryState::ActivationState activation
        = m_family ? m_parts.library.activationState(*m_family) : LibraryState::ActivationState::system;
    const InspectorSections::Column column = InspectorSections::column(m_record, m_family, activation);
    // m_family is dereferenced only when column.activation or column.faces is set.
    if (column.activation)
        m_activation->setFamily(*m_family, m_record);
    setShown(Place::activation, column.activation);
    if (column.faces) {
        // Only a partly active family marks its faces: of an inactive one every face is off, as its
        // switch already says.
        QSet<QString> inactive;
        // Names are NFC-normalised here and in showFaces, so a face's lookup matches whatever form
        // its name was stored in.
        if (activation == LibraryState::ActivationState::partial) {
            for (const FontRecord& face : m_parts.library.inactiveFaces(*m_family))
                inactive.insert(Text::nfc(face.postScriptName));
        }
        showFaces(*m_family, inactive);
    }
    setShown(Place::faces, column.faces);
}

// Rows only grow. A family of six followed by one of four keeps rows 4 and 5, cleared and hidden,
// for the next larger family.
void InspectorContent::showFaces(const FontFamily& family, const QSet<QString>& inactive)
{
    const QList<FontRecord> faces = family.sortedFaces();
    m_faces->titleLabel()->setText(InspectorSections::facesTitle(faces.size()).toUpper());
    while (m_faceRows.size() < faces.size()) {
        auto* row = new InspectorFaceRow(
            m_parts.browsing, m_queue, QStringLiteral("faceRow.%1").arg(m_faceRows.size()), m_faces);
        m_faceRowsLayout->addWidget(row);
        m_faceRows.append(row);
    }
    for (qsizetype i = 0; i < m_faceRows.size(); ++i) {
        InspectorFaceRow* row = m_faceRows.at(i);
        if (i < faces.size()) {
            const FontRecord& face = faces.at(i);
            // The row whose face is the record being shown is marked current, using the same
            // canonical comparison as setRecord.
            row->setFace(face, Text::canonicallyEqual(face.postScriptName, m_record.postScriptName),
                inactive.contains(Text::nfc(face.postScriptName)));
            row->show();
        } else {
            row->clearFace();
            row->hide();
        }
    }
}

// ---- Panels supplied by other parts ----

void InspectorContent::refreshPanels()
{
    // Three outcomes. Unwanted: a present panel is swapped for a placeholder and the slot is
    // hidden. Wanted with a panel: it is updated in place. Wanted without one: the factory is
    // asked, and a null result leaves the slot a hidden placeholder.
    const auto keep = [this](Place place, bool wanted, const std::function<InspectorPanel*()>& make) {
        if (!wanted) {
            if (panel(place)) {
                replace(place, new QWidget(m_column));
            }
            setShown(place, false);
            return;
        }
        if (InspectorPanel* existing = panel(place)) {
            existing->setRecord(m_record);
        } else if (InspectorPanel* made = make()) {
            replace(place, made);
        }
        setShown(place, panel(place) != nullptr);
    };
    keep(Place::apply, bool(m_panels.apply), [this] { return m_panels.apply(m_record, m_column); });
    // Only variable records get the axes panel, so moving to a static face drops it.
    keep(Place::variableAxes, m_panels.variableAxes && m_record.isVariable,
        [this] { return m_panels.variableAxes(m_record, m_column); });
    keep(Place::openType, bool(m_panels.openType), [this] { return m_panels.openType(m_record, m_column); });
    keep(Place::similarFonts, bool(m_panels.similarFonts), [this] {
        // The switch is built at creation from the settings key with its default, and handed to
        // the similar-fonts panel.
        const StoredSwitch latinOnly { &m_settings, QLatin1String(InspectorPanels::kSimilarLatinOnlyKey),
            InspectorPanels::kSimilarLatinOnlyDefault };
        return m_panels.similarFonts(m_record, latinOnly, m_column);
    });
}

// ---- Fact sections ----

QWidget* InspectorContent::makeIdentity()
{
    Section2* result = section(QT_TRANSLATE_NOOP("InspectorContent", "Identité"), "identitySection");
    // Fact sections are built empty; showFacts fills them for each record.
    m_identityRows = new FieldList;
    result->addWidget(m_identityRows);
    return result;
}

QWidget* InspectorContent::makeMetrics()
{
    Section2* result = section(QT_TRANSLATE_NOOP("InspectorContent", "Métriques"), "metricsSection");
    m_metricsRows = new FieldList;
    result->addWidget(m_metricsRows);
    auto* badges = new QWidget;
    badges->setObjectName(QStringLiteral("badges"));
    auto* row = new QHBoxLayout(badges);
    row->setContentsMargins(0, kBadgeTopPadding, 0, 0);
    row->setSpacing(kBadgeSpacing);
    using Trait = InspectorSections::Trait;
    // This badge order must match order[] in showFacts, which shows badge i for trait order[i].
    for (Trait trait : { Trait::variable, Trait::color, Trait::mono, Trait::italic }) {
        Badge* badge = traitBadge(trait);
        badge->hide();
        row->addWidget(badge, 0, Qt::AlignVCenter);
        m_badges.append(badge);
    }
    row->addStretch(1);
    result->addWidget(badges);
    return result;
}

QWidget* InspectorContent::makeCoverage()
{
    // The title carries %n; showFacts replaces it with the real count through coverageTitle.
    m_coverage = section(QT_TRANSLATE_N_NOOP("InspectorContent", "Supporte %n langues"), "coverageSection");
    m_limitedCoverage = toned(textLabel(tr("Couverture limitée : police de symboles ou jeu partiel."), caption()),
        Tone::secondary, palette());
    m_limitedCoverage->setObjectName(QStringLiteral("limitedCoverage"));
    m_coverage->addWidget(m_limitedCoverage);
    m_chips = new QWidget;
    m_chips->setObjectName(QStringLiteral("languageChips"));
    m_chipLayout = new FlowLayout(kChipSpacing, m_chips);
    m_coverage->addWidget(m_chips);
    return m_coverage;
}

QWidget* InspectorContent::makeLicense()
{
    Section2* result = section(QT_TRANSLATE_NOOP("InspectorContent", "Licence"), "licenseSection");
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(kLicenseSpacing);
    m_licenseSymbol = new QLabel;
    m_licenseSymbol->setObjectName(QStringLiteral("licenseSymbol"));
    row->addWidget(m_licenseSymbol, 0, Qt::AlignVCenter);
    m_licenseLabel = textLabel(QString(), caption());
    m_licenseLabel->setObjectName(QStringLiteral("licenseLabel"));
    row->addWidget(m_licenseLabel, 1, Qt::AlignVCenter);
    result->addLayout(row);

    // Shown only for restricted embedding rights; see showFacts.
    m_licenseWarning = toned(textLabel(tr("Cette police interdit l'intégration dans un PDF ou un fichier livré. À "
                                          "vérifier avant toute livraison client."),
                                 caption2()),
        Tone::secondary, palette());
    m_licenseWarning->setObjectName(QStringLiteral("licenseWarning"));
    result->addWidget(m_licenseWarning);

    m_licenseLink = new LinkButton(tr("Voir la licence"), QString(), Styles::kCaption);
    m_licenseLink->setObjectName(QStringLiteral("licenseLink"));
    connect(m_licenseLink, &LinkButton::clicked, this, [this] {
        // Checked again at the click: only a web page reaches the desktop's URL handler.
        if (const std::optional<QUrl> url = InspectorSections::licenseLink(m_record.licenseURL))
            m_parts.openWebPage(*url);
    });
    result->addWidget(m_licenseLink);

    m_copyright = toned(new ClampedText(QString(), kCopyrightLines), Tone::secondary, palette());
    m_copyright->setObjectName(QStringLiteral("copyrightNotice"));
    m_copyright->setFont(Styles::font(kCopyrightSize));
    result->addWidget(m_copyright);
    return result;
}

QWidget* InspectorContent::makeFile()
{
    Section2* result = section(QT_TRANSLATE_NOOP("InspectorContent", "Fichier"), "fileSection");
    m_fileRows = new FieldList;
    result->addWidget(m_fileRows);

    // Selectable, at most three lines; a long path wraps anywhere and never widens the column.
    m_path = toned(new SelectableText, Tone::secondary, palette());
    m_path->setObjectName(QStringLiteral("filePath"));
    m_path->setFont(Styles::monospaceFont(kPathSize));
    m_path->setMaximumLines(kPathLines);
    result->addWidget(m_path);

    m_reveal
        = new LinkButton(tr("Afficher dans le gestionnaire de fichiers"), QStringLiteral("folder"), Styles::kCaption);
    m_reveal->setObjectName(QStringLiteral("revealInFileManager"));
    // With no file path the click does nothing.
    connect(m_reveal, &LinkButton::clicked, this, [this] {
        if (!m_record.filePath.isEmpty())
            m_parts.revealInFileManager(m_record.filePath);
    });
    result->addWidget(m_reveal);
    return result;
}

void InspectorContent::showFacts()
{
    m_identityRows->setRows(InspectorSections::identity(m_record));

    m_metricsRows->setRows(InspectorSections::metrics(m_record));
    const QList<InspectorSections::Trait> traits = InspectorSections::traits(m_record);
    using Trait = InspectorSections::Trait;
    // Same order as the badges built in makeMetrics; i indexes both.
    const Trait order[] = { Trait::variable, Trait::color, Trait::mono, Trait::italic };
    for (qsizetype i = 0; i < m_badges.size(); ++i)
        m_badges.at(i)->setVisible(traits.contains(order[i]));

    // Languages come from the record's script mask. With none, the limited-coverage note shows in
    // place of the chips, and chips grow and are reused like the face rows, spares hidden.
    const QList<ScriptCoverage::Language> languages = ScriptCoverage::languages(m_record.scriptMask);
    m_coverage->titleLabel()->setText(InspectorSections::coverageTitle(languages.size()).toUpper());
    m_limitedCoverage->setVisible(languages.isEmpty());
    m_chips->setVisible(!languages.isEmpty());
    while (m_languageChips.size() < languages.size()) {
        auto* chip = new LanguageChip(QString(), QString(), m_chips);
        m_chipLayout->addWidget(chip);
        m_languageChips.append(chip);
    }
    for (qsizetype i = 0; i < m_languageChips.size(); ++i) {
        LanguageChip* chip = m_languageChips.at(i);
        if (i < languages.size())
            chip->setLanguage(languages.at(i).id, languages.at(i).label);
        chip->setVisible(i < languages.size());
    }

    const EmbeddingRights rights = m_record.embeddingRights();
    const bool restricted = rights == EmbeddingRights::restricted;
    const QString symbol = InspectorSections::licenseSymbol(rights);
    // The symbol is set again only when it differs from the label's "symbol" property, so an
    // unchanged license kind is not redrawn on every record.
    if (m_licenseSymbol->property("symbol").toString() != symbol)
        Symbols::setSymbol(
            m_licenseSymbol, symbol, kLicenseSymbolSize, restricted ? Styles::orange() : Styles::green());
    m_licenseLabel->setText(EmbeddingRightsInfo::label(rights));
    m_licenseWarning->setVisible(restricted);
    m_licenseLink->setVisible(InspectorSections::licenseLink(m_record.licenseURL).has_value());
    // An absent notice clears the text and hides the label.
    m_copyright->setText(m_record.copyrightNotice.value_or(QString()));
    m_copyright->setVisible(m_record.copyrightNotice.has_value());

    m_fileRows->setRows(InspectorSections::file(m_record));
    m_path->setText(m_record.filePath);
    // Path and reveal link hide together when the record has no file path.
    m_path->setVisible(!m_record.filePath.isEmpty());
    m_reveal->setVisible(!m_record.filePath.isEmpty());
}

void InspectorContent::changeEvent(QEvent* event)
{
    // The base class handles the event first. Only a palette change goes on to repaint tones.
    QScrollArea::changeEvent(event);
    if (event->type() != QEvent::PaletteChange)
        return;
    // Labels drawn in a tone of the label hierarchy take it again from the new palette.
    for (QWidget* child : m_column->findChildren<QWidget*>()) {
        const QVariant tone = child->property(kToneProperty);
        if (tone.isValid())
            paintTone(child, static_cast<Tone>(tone.toInt()), palette());
    }
}
