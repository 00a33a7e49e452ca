#pragma once

#include "core/FontRecord.h"
#include "core/GlyphMapScan.h"
#include "render/SampleRenderQueue.h"

#include <QColor>
#include <QDialog>
#include <QList>
#include <QPixmap>

#include <array>
#include <functional>
#include <optional>

class DoubleSlider;
class FaceRenderer;
class QLabel;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class ClampedText;
class QueuedSampleLabel;
class VirtualItemView;

// The sheet listing the characters a face maps, as a grid of square cells each drawing its character in
// the face. The list is read once per opening, off the main thread (GlyphMapScan); a sheet closed before
// the list arrives is never touched by it. The grid realises only the cells near the viewport, and its
// cells are drawn by the sheet's own render queue, the visible ones first.
//
// The cell size follows the header's slider continuously from 30 to 84 (46 at start); a click selects a
// character, shown large in the strip under the grid with its code point and Unicode name, ready to copy.
// "Fermer" and Ctrl+Escape close the sheet; no other key is bound (Escape alone and Return do nothing).
class GlyphMapView : public QDialog {
    Q_OBJECT
    Q_PROPERTY(double cellSize READ cellSize WRITE setCellSize NOTIFY cellSizeChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)

public:
    static constexpr int kWidth = 700;
    static constexpr int kHeight = 560;
    static constexpr int kHeaderPadding = 12;
    static constexpr int kTitleSpacing = 1;
    static constexpr int kGridPadding = 10;
    static constexpr int kCellSpacing = 2;
    static constexpr double kInitialCellSize = 46;
    static constexpr double kMinimumCellSize = 30;
    static constexpr double kMaximumCellSize = 84;
    static constexpr double kGlyphScale = 0.52;
    static constexpr int kSliderWidth = 110;
    static constexpr qreal kCornerRadius = 5;
    static constexpr int kDetailPadding = 12;
    static constexpr int kDetailSpacing = 16;
    static constexpr int kDetailTextSpacing = 3;
    static constexpr double kDetailGlyphSize = 54;
    static constexpr int kDetailGlyphWidth = 80;
    static constexpr qreal kCodePointSize = 11;

    // Reads the record's characters; runs on a worker thread.
    using Scanner = std::function<GlyphMapScan::Result(const FontRecord& record)>;

    // The renderer must outlive the sheet.
    GlyphMapView(
        FontRecord record, FaceRenderer& renderer, QWidget* parent = nullptr, Scanner scanner = &GlyphMapScan::scan);
    ~GlyphMapView() override;

    const FontRecord& record() const { return m_record; }
    const QList<char32_t>& scalars() const { return m_scalars; }
    std::optional<char32_t> selected() const { return m_selected; }
    double cellSize() const { return m_cellSize; }
    // Clamped to the slider's range.
    void setCellSize(double size);
    bool loading() const { return m_loading; }

    // Selects a character of the list, as a click on its cell does.
    void select(char32_t character);
    // Puts the selected character on the clipboard as plain text, in place of everything it held.
    void copySelected();

    // "%1 caractères · %2 glyphes"; a list that stops at the cap says it shows the first of how many.
    static QString countText(const GlyphMapScan::Listing& listing, qint64 glyphs);

    QLabel* familyLabel() const { return m_family; }
    QLabel* countLabel() const { return m_count; }
    DoubleSlider* slider() const { return m_slider; }
    QPushButton* closeButton() const { return m_close; }
    QWidget* progress() const { return m_progress; }
    VirtualItemView* grid() const { return m_grid; }
    // The cell showing a character while it is realised; null otherwise.
    QWidget* cellWidget(char32_t character) const;
    // Every cell inside the viewport shows its glyph at the current cell size.
    bool cellsDrawn() const;
    QWidget* detail() const { return m_detail; }
    QueuedSampleLabel* detailGlyph() const { return m_detailGlyph; }
    QLabel* codePointLabel() const { return m_codePoint; }
    ClampedText* nameLabel() const { return m_name; }
    QPushButton* copyButton() const { return m_copy; }
    SampleRenderQueue& renderQueue() { return m_queue; }

    // The request of a cell drawing a character at a cell size.
    FaceRenderer::Request cellRequest(char32_t character, double cellSize) const;
    // The rounded fill behind a cell at the current size.
    QPixmap cellBackground(bool selected, qreal devicePixelRatio) const;

signals:
    void cellSizeChanged(double size);
    void loadingChanged(bool loading);
    void selectedChanged();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    class Model;
    class Cell;
    class Delegate;

    void showScan(GlyphMapScan::Result result);
    void showFailure(const QString& reason);
    void showSelection();
    void reportVisibleCells();

    FontRecord m_record;
    Scanner m_scanner;
    SampleRenderQueue m_queue;
    QList<char32_t> m_scalars;
    std::optional<char32_t> m_selected;
    double m_cellSize = kInitialCellSize;
    bool m_loading = true;
    bool m_started = false;
    FaceLocation m_face;
    struct Background {
        double size = 0;
        QColor colour;
        qreal devicePixelRatio = 0;
        QPixmap pixmap;
    };
    mutable std::array<Background, 2> m_backgrounds; // unselected, selected

    Model* m_model = nullptr;
    QLabel* m_family = nullptr;
    QLabel* m_count = nullptr;
    DoubleSlider* m_slider = nullptr;
    QPushButton* m_close = nullptr;
    QStackedWidget* m_content = nullptr;
    QWidget* m_progress = nullptr;
    QProgressBar* m_progressBar = nullptr;
    QLabel* m_progressText = nullptr;
    VirtualItemView* m_grid = nullptr;
    QWidget* m_detailDivider = nullptr;
    QWidget* m_detail = nullptr;
    QueuedSampleLabel* m_detailGlyph = nullptr;
    QLabel* m_codePoint = nullptr;
    ClampedText* m_name = nullptr;
    QPushButton* m_copy = nullptr;
};
