#pragma once

#include "core/FontRecord.h"
#include "platform/FaceLocation.h"
#include "render/FaceRenderer.h"
#include "ui/panes/QueuedSample.h"
#include "ui/panes/SampleLabel.h"

#include <QString>

#include <optional>

class SampleRenderQueue;

// A sample label fed by a render queue under one item key. It asks again whenever what it shows, its
// width or its palette changes, keeps a sample that still fits a new width untouched (no flicker while
// a window is resized), and shows the placeholder otherwise until the sample arrives; a change of
// variations or features alone keeps the current sample until the new one comes. The caller's queue
// decides the order; the label never renders on the main thread.
class QueuedSampleLabel : public SampleLabel {
    Q_OBJECT
    Q_PROPERTY(QString text READ text)
    Q_PROPERTY(double pixelSize READ pixelSize)
    Q_PROPERTY(QString postScriptName READ postScriptName)

public:
    enum class Tone { primary, secondary };

    struct Content {
        QString key; // the queue's item key; unique among the labels sharing a queue
        FaceLocation face;
        // The version of the face's file its record was read from: a record read again is drawn again.
        FileStamp fileStamp;
        QString postScriptName;
        QString text;
        double pixelSize = 12;
        int maxLines = 1; // more than one wraps within the width
        Tone tone = Tone::primary;
        FaceRenderer::AxisValues variations = {};
        FaceRenderer::FeatureValues features = {};
        bool operator==(const Content& other) const = default;
    };

    // Where a record's face is: what the enumerations listed for its name when that is the record's own
    // file (a lookup), else the face of that name read from the record's file (once per file).
    static FaceLocation locate(const FontRecord& face);

    explicit QueuedSampleLabel(SampleRenderQueue& queue, QWidget* parent = nullptr);

    void setContent(const Content& content);
    void clearContent();
    const std::optional<Content>& content() const { return m_content; }
    QString text() const { return m_content ? m_content->text : QString(); }
    double pixelSize() const { return m_content ? m_content->pixelSize : 0; }
    QString postScriptName() const { return m_content ? m_content->postScriptName : QString(); }

    // A sample drawn in the default face because its file did not read (its folder away) is asked for
    // again, its file read anew; the sample shown stays until the new one comes.
    void readAgainIfUnread();

    // Wrapped samples: the label's height follows the lines of the sample it shows (one line's height
    // until the sample comes). Otherwise the owner sets the height.
    void setFollowsSampleHeight(bool follows);

    // The request for the current width and palette; nothing without content or width.
    std::optional<FaceRenderer::Request> request() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void refresh();
    void display(const FaceRenderer::Sample& sample);
    bool stillFits(const FaceRenderer::Request& request) const;

    std::optional<Content> m_content;
    QueuedSample m_queued;
    bool m_followsHeight = false;
};
