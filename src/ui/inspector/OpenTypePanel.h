#pragma once

#include "core/OpenTypeFeatures.h"
#include "ui/inspector/InspectorPanels.h"

#include <QHash>
#include <QList>

#include <functional>

class LinkButton;
class QAbstractButton;
class QLabel;
class QVBoxLayout;
class QueuedSampleLabel;
class SampleRenderQueue;
class Section2;

// The inspector section listing the layout features a face declares, grouped into feature types with
// their selectors, each a row the user switches on and off against a live preview.
//
// Features are read off the main thread each time the face's PostScript name changes (the panel stays in
// the inspector from face to face). The settings switched on are kept across faces: they still apply to
// the next face's preview and keep the reset button shown, even where that face has no row for them,
// until "Tout réinitialiser". Nothing is stored: the settings only change the preview.
class OpenTypePanel : public InspectorPanel {
    Q_OBJECT

public:
    using Feature = OpenTypeFeatures::Feature;
    using Option = OpenTypeFeatures::Option;
    using Selector = OpenTypeFeatures::Selector;
    // Reads the features of a face; runs on a worker thread.
    using Loader = std::function<OpenTypeFeatures::Loaded(const FontRecord& record)>;

    static constexpr double kPreviewSize = 26;
    static constexpr int kPreviewPadding = 7;
    static constexpr qreal kPreviewRadius = 6;
    static constexpr qreal kPreviewFillOpacity = 0.35;
    static constexpr int kBlockSpacing = 2;
    static constexpr int kBlockTopPadding = 3;
    static constexpr qreal kFeatureNameSize = 10;
    static constexpr int kRowSpacing = 5;
    static constexpr int kSymbolSize = 10;
    static constexpr qreal kDefaultMarkSize = 8;

    // The same in every interface language.
    static QString previewText();

    // The queue must outlive the panel.
    OpenTypePanel(FontRecord record, SampleRenderQueue& queue, QWidget* parent = nullptr,
        Loader loader = &OpenTypeFeatures::load);

    void setRecord(const FontRecord& record) override;
    const FontRecord& record() const { return m_record; }

    const QList<Feature>& features() const { return m_features; }
    const OpenTypeFeatures::Enabled& enabled() const { return m_enabled; }
    bool loaded() const { return m_loaded; }

    // A click on the option's row.
    void toggle(const Feature& feature, const Option& option);
    // "Tout réinitialiser".
    void resetAll();

    // The preview's request at a size: the face with the settings switched on.
    FaceRenderer::Request featuredFont(double size) const;

    Section2* section() const { return m_section; }
    QLabel* loadingLabel() const { return m_loading; }
    QLabel* emptyLabel() const { return m_empty; }
    QWidget* previewFrame() const { return m_previewFrame; }
    QueuedSampleLabel* preview() const { return m_preview; }
    LinkButton* resetButton() const { return m_reset; }
    // The row of a selector shown now; null when the face lists no such row.
    QAbstractButton* optionRow(qint64 type, qint64 selector) const;

signals:
    void featuresChanged();
    void enabledChanged();

private:
    class OptionRow;
    class FeatureBlock;
    class PreviewFrame;

    void load();
    void showFeatures(OpenTypeFeatures::Loaded loaded);
    void showFailure(const QString& reason);
    void rebuildBlocks();
    void showState();

    FontRecord m_record;
    SampleRenderQueue& m_queue;
    Loader m_loader;
    quint64 m_generation = 0;
    FaceLocation m_face;
    QList<Feature> m_features;
    OpenTypeFeatures::Enabled m_enabled;
    bool m_loaded = false;

    Section2* m_section = nullptr;
    QLabel* m_loading = nullptr;
    QLabel* m_empty = nullptr;
    QWidget* m_previewFrame = nullptr;
    QueuedSampleLabel* m_preview = nullptr;
    QWidget* m_blocks = nullptr;
    QVBoxLayout* m_blocksLayout = nullptr;
    QList<FeatureBlock*> m_featureBlocks; // a pool: blocks beyond the face's features are hidden
    QHash<Selector, OptionRow*> m_rows; // the rows shown now
    LinkButton* m_reset = nullptr;
};
