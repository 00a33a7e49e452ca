#pragma once

#include "core/VariationAxes.h"
#include "ui/inspector/InspectorPanels.h"

#include <QHash>
#include <QList>

#include <functional>

class DoubleSlider;
class LinkButton;
class QLabel;
class QVBoxLayout;
class QueuedSampleLabel;
class SampleRenderQueue;
class Section2;

// The inspector section exploring the design axes of a variable face: the word "Agile" drawn at the
// chosen coordinates, a row per axis (name, tag, value, slider) and a button back to the defaults.
//
// The axes are read off the main thread each time the face's PostScript name changes (the panel stays in
// the inspector from one variable face to the next); until the first reading, and for a face without
// usable axes, the section shows "Lecture des axes…". Values are kept per tag across faces, so an axis
// the next face shares keeps its value and a new one starts at its default. A kept value outside the new
// axis's range stays as it is: the label shows it, the thumb stands at the nearer end and the renderer
// clamps the coordinate. Nothing is stored: the values only change the preview.
class VariableAxisPanel : public InspectorPanel {
    Q_OBJECT

public:
    using Axis = VariationAxes::Axis;
    // Reads the axes of a face; runs on a worker thread.
    using Loader = std::function<VariationAxes::Loaded(const FontRecord& record)>;

    static constexpr double kPreviewSize = 40;
    static constexpr int kPreviewPadding = 6;
    static constexpr int kRowSpacing = 2;
    static constexpr qreal kTagSize = 9;
    static constexpr qreal kValueSize = 10;

    // The queue must outlive the panel.
    VariableAxisPanel(
        FontRecord record, SampleRenderQueue& queue, QWidget* parent = nullptr, Loader loader = &VariationAxes::load);

    void setRecord(const FontRecord& record) override;
    const FontRecord& record() const { return m_record; }

    const QList<Axis>& axes() const { return m_axes; }
    const VariationAxes::Values& values() const { return m_values; }
    // As moving the axis's slider does.
    void setValue(quint32 tag, double value);
    // "Réinitialiser les axes".
    void resetAxes();

    // The preview's request at a size: the face with the current coordinates of its axes.
    FaceRenderer::Request variedFont(double size) const;

    Section2* section() const { return m_section; }
    QLabel* loadingLabel() const { return m_loading; }
    QueuedSampleLabel* preview() const { return m_preview; }
    LinkButton* resetButton() const { return m_reset; }
    // The row widgets of an axis shown now; null for a tag without a row.
    QLabel* nameLabel(quint32 tag) const;
    QLabel* tagLabel(quint32 tag) const;
    QLabel* valueLabel(quint32 tag) const;
    DoubleSlider* slider(quint32 tag) const;

signals:
    void axesChanged();
    void valuesChanged();

private:
    struct Row {
        QWidget* widget = nullptr;
        QLabel* name = nullptr;
        QLabel* tag = nullptr;
        QLabel* value = nullptr;
        DoubleSlider* slider = nullptr;
    };

    void load();
    void showAxes(VariationAxes::Loaded loaded);
    void showFailure(const QString& reason);
    void rebuildRows();
    void showValues();

    FontRecord m_record;
    SampleRenderQueue& m_queue;
    Loader m_loader;
    quint64 m_generation = 0;
    FaceLocation m_face;
    QList<Axis> m_axes;
    VariationAxes::Values m_values;

    Section2* m_section = nullptr;
    QLabel* m_loading = nullptr;
    QWidget* m_content = nullptr;
    QueuedSampleLabel* m_preview = nullptr;
    QVBoxLayout* m_rowsLayout = nullptr;
    QHash<quint32, Row> m_rows;
    LinkButton* m_reset = nullptr;
};
