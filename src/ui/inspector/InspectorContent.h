#pragma once

#include "core/FontFamily.h"
#include "core/FontRecord.h"
#include "ui/inspector/InspectorPanels.h"
#include "ui/inspector/InspectorParts.h"

#include <QList>
#include <QPointer>
#include <QScrollArea>
#include <QSet>
#include <QStringList>

#include <array>
#include <optional>

class ActivationSection;
class Badge;
class FieldList;
class FlowLayout;
class LanguageChip;
class ClampedText;
class InspectorFaceRow;
class InspectorTags;
class LinkButton;
class QDialog;
class QFrame;
class QLabel;
class QVBoxLayout;
class QueuedSampleLabel;
class SampleRenderQueue;
class Section2;
class SelectableText;
class Settings;

// The inspector of one library face: a scrolling column of its specimen, its family's activation
// switch, the family's faces, the family's tags, the apply panel, identity, metrics, languages, variable
// axes, OpenType features, similar fonts, embedding licence and file, in that order, each after a thin
// separator.
//
// The column is made once and then follows the selection (setRecord): every section is filled again in
// place, reusing its rows, chips and labels, so stepping through the library makes next to no widgets;
// the panels other parts supply are made once and handed each new face, so what the user set in them
// survives a change of face. The axis panel alone is dropped for a face that is not variable. Text set
// in the face itself is rendered off the main thread by the column's render queue.
class InspectorContent : public QScrollArea {
    Q_OBJECT
    Q_PROPERTY(bool showAllGlyphs READ showAllGlyphs NOTIFY showAllGlyphsChanged)

public:
    static constexpr int kSpacing = 18;
    static constexpr int kPadding = 16;
    static constexpr int kSpecimenSpacing = 6;
    static constexpr qreal kSpecimenSize = 62;
    static constexpr int kSpecimenPadding = 10;
    static constexpr qreal kSampleSize = 15;
    static constexpr int kSampleLineSpacing = 2;
    static constexpr int kFaceRowSpacing = 1;
    static constexpr int kBadgeSpacing = 5;
    static constexpr int kBadgeTopPadding = 2;
    static constexpr int kChipSpacing = 4;
    static constexpr int kLicenseSpacing = 6;
    static constexpr qreal kCopyrightSize = 9;
    static constexpr int kCopyrightLines = 4;
    static constexpr qreal kPathSize = 9;
    static constexpr int kPathLines = 3;

    // The children of the column, in order.
    enum class Place {
        specimen,
        activation,
        faces,
        tags,
        apply,
        identity,
        metrics,
        coverage,
        variableAxes,
        openType,
        similarFonts,
        license,
        file,
    };
    static constexpr int kPlaceCount = 13;

    // The specimen's fixed sample, one line per label; it never follows the browser's preview text.
    static const QStringList& sampleLines();

    InspectorContent(InspectorParts parts, Settings& settings, SampleRenderQueue& queue, InspectorPanels panels,
        FontRecord record, QWidget* parent = nullptr);
    ~InspectorContent() override;

    const FontRecord& record() const { return m_record; }
    // Shows another face. Taken by value: callers may hand over a record the change itself replaces.
    void setRecord(FontRecord record);

    // The places shown now, in column order; every place but the specimen follows its separator.
    QList<Place> shownPlaces() const;
    QWidget* placeWidget(Place place) const;
    QFrame* separator(Place place) const;

    // The specimen.
    ClampedText* familyLabel() const { return m_familyName; }
    QLabel* styleLabel() const { return m_styleName; }
    QueuedSampleLabel* specimenLabel() const { return m_specimen; }
    // Shown only while the face's file is there but no longer reads as a font.
    QLabel* unreadableNote() const { return m_unreadable; }
    const QList<QueuedSampleLabel*>& sampleLabels() const { return m_sampleLabels; }
    // Null without a glyph map to open.
    LinkButton* glyphButton() const { return m_glyphButton; }

    ActivationSection* activationSection() const { return m_activation; }
    Section2* facesSection() const { return m_faces; }
    // The rows showing a face, in display order.
    QList<InspectorFaceRow*> faceRows() const;
    InspectorTags* tags() const { return m_tags; }
    // The panels other parts supply; null while absent.
    InspectorPanel* panel(Place place) const;

    // Shown only for a face whose licence address is a web page.
    LinkButton* licenseLinkButton() const { return m_licenseLink; }
    // Shown only for a face with a file.
    LinkButton* revealButton() const { return m_reveal; }

    // True while the glyph map is open.
    bool showAllGlyphs() const { return m_showAllGlyphs; }
    // Opens the glyph map of the face, when the program has one. A glyph map reads its face once, when it
    // opens: while one is open, each new version of its file (rewritten and read again by the library,
    // under the same name or another) closes it and opens a new one over that version.
    void openGlyphMap();
    // Closes the glyph map when one is open.
    void closeGlyphMap();

signals:
    void showAllGlyphsChanged(bool shown);

protected:
    void changeEvent(QEvent* event) override;

private:
    struct Slot {
        QFrame* separator = nullptr;
        QWidget* widget = nullptr;
        bool shown = false;
    };

    void showRecord();
    QWidget* makeSpecimen();
    void showSpecimen();
    void showWhetherTheFileReads();
    // The record's file did not read while its folder was away: it is read again now the folder is back.
    void readAgainIn(const QStringList& folders);
    // The family, its activation and its faces, from the library.
    void refreshFamily();
    // inactive: the PostScript names (NFC) of the faces to mark as off.
    void showFaces(const FontFamily& family, const QSet<QString>& inactive);
    void refreshPanels();
    QWidget* makeIdentity();
    QWidget* makeMetrics();
    QWidget* makeCoverage();
    QWidget* makeLicense();
    QWidget* makeFile();
    void showFacts();

    Slot& slot(Place place) { return m_slots[static_cast<size_t>(place)]; }
    const Slot& slot(Place place) const { return m_slots[static_cast<size_t>(place)]; }
    // Puts a widget in its place, in place of what stood there; the old widget is deleted once control
    // returns to the event loop (it may be the one whose event led here).
    void replace(Place place, QWidget* widget);
    void setShown(Place place, bool shown);
    void setShowAllGlyphs(bool shown);
    void presentGlyphMap();
    // Closes the open map without the flag's change: a map opened again in its place keeps it.
    void dropGlyphMap();

    InspectorParts m_parts;
    Settings& m_settings;
    SampleRenderQueue& m_queue;
    InspectorPanels m_panels;
    FontRecord m_record;
    std::optional<FontFamily> m_family;
    bool m_showAllGlyphs = false;
    QPointer<QDialog> m_glyphMap;

    QWidget* m_column;
    QVBoxLayout* m_layout;
    std::array<Slot, kPlaceCount> m_slots;

    ClampedText* m_familyName = nullptr;
    QLabel* m_styleName = nullptr;
    QueuedSampleLabel* m_specimen = nullptr;
    QLabel* m_unreadable = nullptr;
    QList<QueuedSampleLabel*> m_sampleLabels;
    LinkButton* m_glyphButton = nullptr;
    ActivationSection* m_activation = nullptr;
    Section2* m_faces = nullptr;
    QVBoxLayout* m_faceRowsLayout = nullptr;
    QList<InspectorFaceRow*> m_faceRows; // a pool: rows beyond the family's face count are hidden
    InspectorTags* m_tags = nullptr;

    // The fact sections, made once and filled for each face.
    FieldList* m_identityRows = nullptr;
    FieldList* m_metricsRows = nullptr;
    QList<Badge*> m_badges; // in the fixed order of the traits
    Section2* m_coverage = nullptr;
    QLabel* m_limitedCoverage = nullptr;
    QWidget* m_chips = nullptr;
    FlowLayout* m_chipLayout = nullptr;
    QList<LanguageChip*> m_languageChips; // a pool: chips beyond the face's languages are hidden
    QLabel* m_licenseSymbol = nullptr;
    QLabel* m_licenseLabel = nullptr;
    QLabel* m_licenseWarning = nullptr;
    LinkButton* m_licenseLink = nullptr;
    ClampedText* m_copyright = nullptr;
    FieldList* m_fileRows = nullptr;
    SelectableText* m_path = nullptr;
    LinkButton* m_reveal = nullptr;
};
