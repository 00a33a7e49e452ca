#pragma once

#include "ui/widgets/MeasuresByWidth.h"

#include <QList>
#include <QString>
#include <QWidget>

class QAbstractButton;
class QLabel;
class QPushButton;

// A centred notice that a pane has nothing to show: a large symbol, a title, a description and, below
// them, optional action buttons. Title, description and button texts are shown as given.
//
// The symbol, title, description and actions are one block, centred as a whole in the view at every
// width: the view places its children itself, from its own final size, each time it is resized, so the
// description's wrapped height is always the one of the width it is drawn at (a layout measuring the
// wrapped text before the pane has its width left a tall empty label between the text and its buttons).
//
// A layout asks a view it holds for its size at every pass, shown or not, and wrapping the texts again
// each time is most of such a pass: the view keeps the block it measured at the last few widths and
// measures again once its description, its buttons, a shown child's size, its font or its style changed,
// and when it is shown (a child may have changed meanwhile).
class ContentUnavailableView : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString title READ title)
    Q_PROPERTY(QString description READ description WRITE setDescription)

public:
    static constexpr int kSymbolSize = 40;
    static constexpr int kSpacing = 10;
    static constexpr int kActionSpacing = 8;
    static constexpr int kMargin = 11;
    static constexpr int kDescriptionWidth = 420;

    ContentUnavailableView(const QString& symbol, const QString& title, QWidget* parent = nullptr);

    QString title() const;
    QString description() const;
    void setDescription(const QString& description);
    // A button under the description; the caller connects it.
    QPushButton* addAction(const QString& text);
    // A button the caller made (a prominent one), under the description; the view takes it.
    void addAction(QAbstractButton* button);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Block {
        int textWidth = 0;
        int iconHeight = 0;
        int titleHeight = 0;
        int descriptionHeight = 0;
        int actionsWidth = 0;
        int actionsHeight = 0;
        int height = 0;
    };
    Block measure(int width) const;
    Block measureNow(int width) const;
    void forgetMeasures();
    void placeChildren();
    void drawColours();

    QString m_symbol;
    QLabel* m_icon;
    QLabel* m_title;
    QLabel* m_description;
    QList<QAbstractButton*> m_actions;
    mutable MeasuresByWidth<Block> m_measures;
};
