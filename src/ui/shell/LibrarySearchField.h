#pragma once

#include <QWidget>

class Browsing;
class QAction;
class QLabel;
class QLineEdit;
class QToolButton;

// The toolbar's search field. It keeps no copy of the text: every edit writes the library filters'
// search text at once (no delay, nothing on Return), and whoever else changes that text shows here
// through observation. The clear button exists while the text is not empty; Ctrl+F, anywhere in the
// window, puts the keyboard focus into the field.
class LibrarySearchField : public QWidget {
    Q_OBJECT

public:
    static constexpr int kSpacing = 5;
    static constexpr int kPadding = 4;
    static constexpr int kMinimumWidth = 90;
    static constexpr int kIdealWidth = 210;
    static constexpr int kMaximumWidth = 240;

    explicit LibrarySearchField(Browsing& browsing, QWidget* parent = nullptr);

    QLineEdit* lineEdit() const { return m_lineEdit; }
    QToolButton* clearButton() const { return m_clearButton; }
    // The Ctrl+F shortcut.
    QAction* focusAction() const { return m_focusAction; }

    QSize sizeHint() const override;

protected:
    void changeEvent(QEvent* event) override;

private:
    void drawSymbols();
    void writeSearch(const QString& text);
    void followFilters();

    Browsing& m_browsing;
    QLabel* m_magnifier;
    QLineEdit* m_lineEdit;
    QToolButton* m_clearButton;
    QAction* m_focusAction;
};
