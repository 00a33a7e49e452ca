#pragma once

#include "render/FaceRenderer.h"
#include "similarity/ImageIdentify.h"

#include <QHash>
#include <QWidget>

#include <functional>

class FaceRenderer;
class IdentifySession;
class QLabel;
class QLineEdit;
class ProminentButton;
class QUrl;
class SampleLabel;
class SampleRenderQueue;

// What the identify sheet shows once a word is read: the crop and the word with its correction field,
// the closest fonts (each row draws the word in its font and leads to the font), and a way out to
// WhatTheFont for fonts neither the library nor Google Fonts holds. Rebuilt whenever the reading or the
// matches change; the correction controls follow the typed word without a rebuild, so typing keeps focus.
class IdentifyResultsPanel : public QWidget {
    Q_OBJECT

public:
    static constexpr double kSampleSize = 25;
    static constexpr int kCropMaxHeight = 70;

    using UrlOpener = std::function<bool(const QUrl&)>;

    IdentifyResultsPanel(IdentifySession& session, FaceRenderer& renderer, QWidget* parent = nullptr);
    ~IdentifyResultsPanel() override;

    // Opens web pages; the user's browser by default.
    void setUrlOpener(UrlOpener opener);

    // Puts the crop on the clipboard as its only content, then opens the WhatTheFont page.
    void openWhatTheFont();

    QLineEdit* correctionField() const { return m_field; }
    ProminentButton* rematchButton() const { return m_rematch; }
    QLabel* confidenceLabel() const { return m_confidence; }
    // The result rows, best first.
    const QList<QWidget*>& rows() const { return m_rows; }

    // "Voir dans votre bibliothèque" or "Voir dans le catalogue Google Fonts, où vous pouvez l'installer".
    static QString rowHelp(const FontSource& source);

private:
    void rebuild();
    void followCorrection();
    QWidget* readingBlock(const ImageIdentify::Reading& reading);
    QWidget* matchRow(const ImageIdentify::Match& match, const QString& word, int index);
    QWidget* elsewhereBox();
    void showSample(const QString& key, const FaceRenderer::Sample& sample);

    IdentifySession& m_session;
    SampleRenderQueue* m_queue;
    UrlOpener m_openUrl;
    QWidget* m_content = nullptr;
    QLineEdit* m_field = nullptr;
    ProminentButton* m_rematch = nullptr;
    QLabel* m_confidence = nullptr;
    QList<QWidget*> m_rows;
    QHash<QString, SampleLabel*> m_samples;
};
