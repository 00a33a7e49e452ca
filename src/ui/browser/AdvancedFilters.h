#pragma once

#include "app/Filters.h"
#include "core/FontClass.h"

#include <QAbstractButton>
#include <QList>
#include <QWidget>

class Browsing;
class QCheckBox;
class QLineEdit;
class QToolButton;

// The advanced-filter popover of the filter bar: classification chips, the italic choice, the required
// characters and the risky-licence box. Each control writes its own fields of the filters at once and
// leaves every other field alone; it keeps no state and shows the filters as they are.
class AdvancedFilters : public QWidget {
    Q_OBJECT

public:
    static constexpr int kWidth = 290;
    static constexpr int kPadding = 16;
    static constexpr int kChipMinimumWidth = 92;
    static constexpr int kChipSpacing = 5;

    // The classes offered, in declaration order, without `unknown`.
    static QList<FontClass> shownClasses();
    // 1 for italics only (also when both flags are on), 2 for no italics, 0 for all faces.
    static int italicChoice(const Filters& filters);
    // As many columns of at least the chip's minimum width as the width holds; at least one.
    static int chipColumns(int width);

    // One class chip: its label on a rounded fill, accent while the class is chosen.
    class Chip : public QAbstractButton {
    public:
        Chip(FontClass fontClass, QWidget* parent);
        FontClass fontClass() const { return m_class; }
        bool isSelected() const { return m_selected; }
        void setSelected(bool selected);
        QSize sizeHint() const override;

    protected:
        void paintEvent(QPaintEvent* event) override;

    private:
        FontClass m_class;
        bool m_selected = false;
    };

    explicit AdvancedFilters(Browsing& browsing, QWidget* parent = nullptr);

    QList<Chip*> chips() const { return m_chips; }
    Chip* chip(FontClass fontClass) const;
    // "Toutes", "Italiques seules", "Sans italiques".
    QList<QToolButton*> italicSegments() const { return m_segments; }
    QLineEdit* requiredField() const { return m_required; }
    QCheckBox* riskyBox() const { return m_risky; }

    // Writes the choice as two successive changes: the italics-only flag, then the no-italics flag.
    void setItalicChoice(int choice);

private:
    void follow();

    Browsing& m_browsing;
    QList<Chip*> m_chips;
    QList<QToolButton*> m_segments;
    QLineEdit* m_required = nullptr;
    QCheckBox* m_risky = nullptr;
};
