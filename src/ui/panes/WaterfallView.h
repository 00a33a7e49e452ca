#pragma once

#include "platform/FaceLocation.h"
#include "render/FaceRenderer.h"

#include <QList>

#include <QWidget>
#include <optional>

class QLabel;
class WaterfallBody;
class WaterfallLine;
class QStackedLayout;
class QVBoxLayout;
class SampleRenderQueue;

// One face at a ladder of sizes, one line per size labelled with the size; or, without a face, a
// placeholder inviting the user to choose one. All lines exist at once (the ladder is short); their
// samples are rendered off the main thread, each line showing a placeholder bar until its sample comes.
class WaterfallView : public QWidget {
    Q_OBJECT
public:
    // 8, 9, 10, 11, 12, 14, 16, 18, 21, 24, 30, 36, 48, 60, 72, 96.
    static QList<double> defaultSizes();
    // Sizes a line can be drawn at: finite and above zero, each once (a size is its line's identity).
    static QList<double> normalizedSizes(const QList<double>& sizes);
    // The size's whole part, through the "%1" text of the interface language.
    static QString sizeLabel(double size);
    // The preview text as it is (spaces included), or the family name when it is empty.
    static QString sampleText(const QString& previewText, const QString& familyName);

    explicit WaterfallView(FaceRenderer& renderer, QWidget* parent = nullptr);
    WaterfallView(FaceRenderer& renderer, const QList<double>& sizes, QWidget* parent = nullptr);
    ~WaterfallView() override;

    QList<double> sizes() const { return m_sizes; }

    void setFace(const FaceLocation& face, const QString& postScriptName, const QString& familyName);
    void clearFace();
    bool hasFace() const { return m_hasFace; }
    void setPreviewText(const QString& text);
    QString previewText() const { return m_previewText; }

    QWidget* placeholder() const { return m_placeholder; }
    // The line widgets, top to bottom; each carries its size ("size"), label ("label") and whether its
    // sample arrived ("ready") as properties.
    QList<QWidget*> lineWidgets() const;

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    class Line;

    void buildPlaceholder();
    void buildLines();
    void refresh();
    FaceRenderer::Request requestFor(const WaterfallLine& line) const;

    FaceRenderer& m_renderer;
    SampleRenderQueue* m_queue = nullptr;
    QList<double> m_sizes;
    QStackedLayout* m_stack = nullptr;
    QWidget* m_placeholder = nullptr;
    WaterfallBody* m_body = nullptr;

    bool m_hasFace = false;
    FaceLocation m_face;
    QString m_postScriptName;
    QString m_familyName;
    QString m_previewText;
    FaceRenderer::Metrics m_metricsAt100; // of the sample at 100 px, scaled per line
    std::optional<FaceRenderer::Request> m_measured;
};
