#pragma once

#include "ui/panes/VirtualItemDelegate.h"
#include "ui/panes/VirtualItemView.h"

class SampleRenderQueue;

// Makes a family grid's item widgets, cards of one type, and binds them to the model's families. Every
// card has the same height, which depends only on the sample size (Card::heightFor). The view is the grid
// the cards live in: a card is sized to its cell before it asks for its sample. Parts is what the pane's
// cards are built over (the parts of the state they show, its browsing among them), handed to each new
// card with the pane's queue.
template <class Card, class Model, class Parts> class FamilyCardDelegate : public VirtualItemDelegate {
public:
    FamilyCardDelegate(const Parts& parts, const Model& model, SampleRenderQueue& queue, const VirtualItemView& view)
        : m_parts(parts)
        , m_model(model)
        , m_queue(queue)
        , m_view(view)
    {
    }

    QWidget* createItemWidget(QWidget* parent) override { return new Card(m_parts, m_queue, parent); }

    void bindItemWidget(QWidget* widget, const QModelIndex& index) override
    {
        auto* card = static_cast<Card*>(widget);
        // Sized to its cell first, so its sample is asked for once, at the right width.
        card->resize(m_view.itemRect(index.row()).size());
        card->setFamily(m_model.family(index.row()));
    }

    void unbindItemWidget(QWidget* widget) override { static_cast<Card*>(widget)->clearFamily(); }

    int itemHeight(const QModelIndex&, int) const override { return Card::heightFor(m_parts.browsing.previewSize()); }

private:
    Parts m_parts;
    const Model& m_model;
    SampleRenderQueue& m_queue;
    const VirtualItemView& m_view;
};
