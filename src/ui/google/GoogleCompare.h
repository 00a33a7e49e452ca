#pragma once

#include "google/GoogleFontFamily.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

class Browsing;
class FaceRenderer;
class GoogleFontsState;
class QLabel;
class QVBoxLayout;
class SampleRenderQueue;

// A few Google families of the pane one under the other, each with its name, its category, "Installer"
// while it is not installed, and the sample in its preview font at the user's size (at least 16): the
// families marked for comparison from the cards' menu, in the order marked, or the pane's first ones when
// none of those is shown. The view keeps nothing; it follows the comparison list, the installed set,
// the sample text and size, and the preview fonts as they arrive.
class GoogleCompare : public QWidget {
    Q_OBJECT
public:
    static constexpr int kStackPadding = 10;
    static constexpr int kHeaderPaddingH = 20;
    static constexpr int kHeaderPaddingBottom = 10;
    static constexpr int kBlockPaddingH = 20;
    static constexpr int kBlockPaddingV = 12;
    static constexpr int kBlockSpacing = 6;
    static constexpr int kSampleLines = 2;

    // The compared names' families in the comparison's order (names the list lacks are skipped); when
    // none is in the list, the list itself when it holds fewer than five, else its first four.
    static QList<GoogleFontFamily> chosen(const QStringList& compared, const QList<GoogleFontFamily>& families);
    // The samples' size: the preview size, never under 16.
    static double sampleSize(double previewSize);
    // The header for a comparison list of that many names.
    static QString headerText(qsizetype comparedCount);

    GoogleCompare(GoogleFontsState& google, Browsing& browsing, FaceRenderer& renderer, QWidget* parent = nullptr);
    ~GoogleCompare() override;

    void setFamilies(const QList<GoogleFontFamily>& families);

    QLabel* headerLabel() const { return m_header; }
    // The blocks shown, top to bottom; each carries its family's name as its "family" property.
    QList<QWidget*> blocks() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    class Block;

    void refresh();

    GoogleFontsState& m_google;
    Browsing& m_browsing;
    SampleRenderQueue* m_queue;
    QList<GoogleFontFamily> m_families;
    QLabel* m_header = nullptr;
    QVBoxLayout* m_blocksLayout = nullptr;
    QList<Block*> m_blocks;
};
