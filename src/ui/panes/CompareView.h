#pragma once

#include "core/FontRecord.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QWidget>

class Browsing;
class ContentUnavailableView;
class FaceRenderer;
class LibraryState;
class QScrollArea;
class QStackedLayout;
class QVBoxLayout;
class SampleRenderQueue;

// The faces of the comparison set one above the other, each as a card with its name, the sample text
// at the sample size (wrapping) and again small, and a button that takes it out of the comparison.
// Fewer than two faces the library still knows show the empty state instead. The view keeps nothing:
// it follows the comparison set, the sample text and size, and the records.
class CompareView : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool showsEmptyState READ showsEmptyState)

public:
    static constexpr int kStackPadding = 10;
    static constexpr int kCardPadding = 20;
    static constexpr int kCardSpacing = 8;
    static constexpr int kCardMarginH = 16;
    static constexpr int kCardMarginV = 5;
    static constexpr qreal kCardRadius = 8;
    static constexpr qreal kCardOpacity = 0.025;
    static constexpr qreal kSmallSampleSize = 13;
    static constexpr int kMaxSampleLines = 20;

    // The records of the comparison set's names, in the set's order; names without a record are left out.
    static QList<FontRecord> records(const Browsing& browsing, const LibraryState& library);
    // The sample text when there is one, else the face's family.
    static QString sampleText(const QString& previewText, const FontRecord& face);

    CompareView(Browsing& browsing, LibraryState& library, FaceRenderer& renderer, QWidget* parent = nullptr);
    ~CompareView() override;

    bool showsEmptyState() const;
    ContentUnavailableView* emptyState() const { return m_empty; }
    QScrollArea* cardsArea() const { return m_scroll; }
    // The cards in order; each carries its face's "postScriptName" property.
    QList<QWidget*> cards() const;

private:
    class Card;

    void refresh();

    Browsing& m_browsing;
    LibraryState& m_library;
    SampleRenderQueue* m_queue;
    QStackedLayout* m_stack;
    ContentUnavailableView* m_empty;
    QScrollArea* m_scroll;
    QWidget* m_content;
    QVBoxLayout* m_cardsLayout;
    QList<Card*> m_cards;
};
