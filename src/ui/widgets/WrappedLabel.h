#pragma once

#include "ui/widgets/MeasuresByWidth.h"

#include <QLabel>

// A plain label that wraps its text at the width its layout gives it. A layout pass asks a wrapped
// label its height at each width it tries, and QLabel lays the text out anew for every question: a
// column of dozens of such labels (the inspector's field names) spent most of a step doing so. This
// label keeps the heights it measured at the last few widths until its text, margins, minimum width,
// font or style change.
class WrappedLabel final : public QLabel {
public:
    explicit WrappedLabel(QWidget* parent = nullptr);

    int heightForWidth(int width) const override;

protected:
    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;

private:
    struct Measured {
        QString text;
        int margin = 0;
        int indent = 0;
        int minimumWidth = 0; // QLabel wraps at no less
        bool operator==(const Measured&) const = default;
    };
    Measured current() const;

    mutable Measured m_measuredFor;
    mutable MeasuresByWidth<int> m_heights;
};
