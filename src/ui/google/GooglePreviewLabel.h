#pragma once

#include "render/FaceRenderer.h"
#include "render/MemoryFont.h"
#include "ui/panes/QueuedSample.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>

class SampleRenderQueue;

// A text in a Google family's preview font, rendered off the main thread by the caller's queue under one
// item key; or, while the family has no preview font (not fetched yet, or never to come), the same text
// in the interface font in the faintest text colour, laid out here (the interface font costs nothing to
// lay out). Both wrap within the width on at most maxLines lines, the last one ending in an ellipsis when
// text is left over. The block sits at the leading edge, centred vertically; with followsSampleHeight
// the label's height is the block's.
class GooglePreviewLabel : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString text READ text)
    Q_PROPERTY(double pixelSize READ pixelSize)
    Q_PROPERTY(bool inPreviewFont READ inPreviewFont)

public:
    // The colour of the interface-font text: the faintest, or the secondary one of a text that stays.
    enum class FallbackTone { faint, secondary };

    struct Content {
        QString key; // the queue's item key; unique among the labels sharing a queue
        MemoryFont font; // null: the interface font
        QString text;
        double pixelSize = 12;
        int maxLines = 1;
        double maxHeight = 0; // 0: no limit
        double minScale = 1; // below 1: shrinks down to it to fit, words whole, before it is cut
        FallbackTone fallbackTone = FallbackTone::faint;
        bool operator==(const Content& other) const = default;
    };

    // The interface font's lines of a text at a width: wrapped at spaces (anywhere in a word too long for
    // the width), at most maxLines, the last ending in an ellipsis when text is left over.
    static QStringList fallbackLines(const QString& text, const QFont& font, qreal width, int maxLines);

    explicit GooglePreviewLabel(SampleRenderQueue& queue, QWidget* parent = nullptr);

    void setContent(const Content& content);
    void clearContent();
    const std::optional<Content>& content() const { return m_content; }
    QString text() const { return m_content ? m_content->text : QString(); }
    double pixelSize() const { return m_content ? m_content->pixelSize : 0; }
    bool inPreviewFont() const { return m_content && !m_content->font.isNull(); }
    bool hasSample() const { return m_sample.has_value(); }

    void setFollowsSampleHeight(bool follows);
    // What the queue is asked for at the current width and palette; nothing without a preview font.
    std::optional<FaceRenderer::Request> request() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void refresh();
    void display(const FaceRenderer::Sample& sample);
    QFont fallbackFont() const;
    int blockHeight() const;

    std::optional<Content> m_content;
    std::optional<FaceRenderer::Sample> m_sample;
    QueuedSample m_queued;
    bool m_followsHeight = false;
};
