#pragma once

#include "core/FontRecord.h"

#include <QAbstractButton>

class QLabel;
class QueuedSampleLabel;
class SampleRenderQueue;

// One result of the similar-fonts panel: a sample set in the face, the face's family under it and the
// likeness as a percentage at the right. The whole row is one plain button; a click selects the face.
class SimilarFontRow : public QAbstractButton {
    Q_OBJECT
    Q_PROPERTY(QString postScriptName READ postScriptName)
    Q_PROPERTY(QString percentageText READ percentageText)

public:
    static constexpr int kSpacing = 8;
    static constexpr int kVerticalPadding = 3;
    static constexpr qreal kSampleSize = 17;
    static constexpr qreal kNameSize = 9;

    // The sample goes through the queue under sampleKey, unique among the labels sharing the queue.
    SimilarFontRow(SampleRenderQueue& queue, QString sampleKey, QWidget* parent = nullptr);

    // The sample is `sample` set in the face itself.
    void setMatch(const FontRecord& face, float score, const QString& sample);

    const FontRecord& face() const { return m_face; }
    QString postScriptName() const { return m_face.postScriptName; }
    QString percentageText() const;
    QueuedSampleLabel* sampleLabel() const { return m_sample; }
    QLabel* familyLabel() const { return m_family; }
    QLabel* percentageLabel() const { return m_percentage; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void drawColours();

    FontRecord m_face;
    QString m_sampleKey;
    QueuedSampleLabel* m_sample;
    QLabel* m_family;
    QLabel* m_percentage;
};
