#pragma once

#include "google/GoogleFontFamily.h"
#include "render/FaceRenderer.h"

#include <QList>
#include <QWidget>

#include <optional>

class Browsing;
class ContentUnavailableView;
class GoogleFontsState;
class QLabel;
class WaterfallBody;
class WaterfallLine;
class QStackedLayout;
class SampleRenderQueue;

// One Google family of the pane at a ladder of sizes, a line per size labelled with it: the family
// selected in the pane, else the pane's first. Lines are drawn in the family's preview font, rendered off
// the main thread; without it (not fetched yet, or never to come), in the interface font, faintly. The
// preview font is asked for when the waterfall comes on screen, for the family shown then.
class GoogleWaterfall : public QWidget {
    Q_OBJECT
public:
    static constexpr int kStackPadding = 10;
    static constexpr int kHeaderPaddingH = 20;
    static constexpr int kHeaderPaddingBottom = 8;

    // 8, 9, 10, 11, 12, 14, 16, 18, 21, 24, 30, 36, 48, 60, 72, 96.
    static QList<double> defaultSizes();
    // The size's whole number of points, through the "%1" text of the interface language.
    static QString sizeLabel(double size);
    // The family of the list whose name is the selection, else the first; nothing for no families.
    static std::optional<GoogleFontFamily> familyShown(
        const QList<GoogleFontFamily>& families, const std::optional<QString>& selected);
    // The header's detail: the category's label and the number of styles.
    static QString detail(const GoogleFontFamily& family);

    GoogleWaterfall(GoogleFontsState& google, Browsing& browsing, FaceRenderer& renderer, QWidget* parent = nullptr);
    GoogleWaterfall(GoogleFontsState& google, Browsing& browsing, FaceRenderer& renderer, const QList<double>& sizes,
        QWidget* parent = nullptr);
    ~GoogleWaterfall() override;

    void setFamilies(const QList<GoogleFontFamily>& families);
    const std::optional<GoogleFontFamily>& shownFamily() const { return m_family; }

    ContentUnavailableView* emptyState() const { return m_empty; }
    QLabel* nameLabel() const { return m_name; }
    QLabel* detailLabel() const { return m_detail; }
    // The line widgets, top to bottom; each carries its size ("size"), label ("label"), sample text
    // ("text") and whether it draws in the preview font ("inPreviewFont") as properties.
    QList<QWidget*> lineWidgets() const;

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    class Line;

    void buildLines(const QList<double>& sizes);
    void refresh();
    void drawColours();
    FaceRenderer::Request requestFor(const WaterfallLine& line) const;

    GoogleFontsState& m_google;
    Browsing& m_browsing;
    FaceRenderer& m_renderer;
    SampleRenderQueue* m_queue;
    QList<GoogleFontFamily> m_families;
    std::optional<GoogleFontFamily> m_family;
    MemoryFont m_font;
    QString m_sample;
    FaceRenderer::Metrics m_metricsAt100; // of the preview font at 100 px, scaled per line
    std::optional<std::pair<MemoryFont, QString>> m_measured;

    QStackedLayout* m_stack = nullptr;
    ContentUnavailableView* m_empty = nullptr;
    WaterfallBody* m_body = nullptr;
    QLabel* m_name = nullptr;
    QLabel* m_detail = nullptr;
    QLabel* m_hint = nullptr;
    QList<Line*> m_lines;
};
