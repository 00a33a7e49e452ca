#pragma once

#include "core/FontRecord.h"
#include "render/FaceRenderer.h"

#include <QString>

#include <functional>
#include <optional>

class QWidget;
class SampleLabel;
class SampleRenderQueue;

// The sample of a family card, fed by the grid's render queue under the family's key: at most three
// lines in the card's sample frame, measured in the face itself (a tall face takes more room per line),
// the text shrinking down to 0.4 of its size, words whole, before it is cut. A card of a hidden grid
// waits until it is shown (its sample would only keep the workers busy); a new width or new colours keep
// the sample shown until the new one comes, rather than blinking to the placeholder.
class CardSample {
public:
    static constexpr int kMaximumLines = 3;
    static constexpr double kMinimumScale = 0.4;

    // The preview text without its leading and trailing spaces and tabs; the family name when nothing is
    // left.
    static QString text(const QString& previewText, const QString& familyName);
    static double fontSize(double previewSize);
    // The request of a card's sample in the face, in the card's primary text colour; the version of the
    // face's file it was read from keys it, so a face read again is drawn again.
    static FaceRenderer::Request request(const FontRecord& face, const QString& text, double fontSize, int maxWidth,
        double maxHeight, const QWidget& card);

    // The label is the card's, and the card the context of the queue's deliveries.
    CardSample(SampleRenderQueue& queue, SampleLabel& label, QWidget& card);

    // The family's key: another family's sample goes at once.
    void setKey(const QString& key);
    void clear();
    const QString& key() const { return m_key; }
    // The last request handed to the queue.
    const std::optional<FaceRenderer::Request>& requested() const { return m_requested; }
    // Whether a refresh waited for the card to be shown.
    bool pending() const { return m_pending; }
    // Asks for the card's request now (nothing: no sample), or once the card is shown.
    void refresh(const std::function<std::optional<FaceRenderer::Request>()>& request);

private:
    SampleRenderQueue& m_queue;
    SampleLabel& m_label;
    QWidget& m_card;
    QString m_key;
    std::optional<FaceRenderer::Request> m_requested;
    bool m_pending = false;
};
