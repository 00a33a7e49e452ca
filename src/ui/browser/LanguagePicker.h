#pragma once

#include "core/ScriptCoverage.h"

#include <QAbstractButton>
#include <QList>
#include <QString>
#include <QWidget>

class Browsing;
class LibraryState;
class QLabel;

// The language popover of the filter bar: every row of the language table under its group, each with a
// check box, its label and the number of library families covering it. A click sets or clears the row's
// bit in the filters' language mask; "Tout décocher" clears the whole mask. It keeps no state: what it
// shows follows the filters and the library.
class LanguagePicker : public QWidget {
    Q_OBJECT

public:
    static constexpr int kWidth = 250;
    static constexpr int kHeight = 380;

    // One group of the table: its key, its heading (the group's label in upper case) and its rows in
    // table order, wherever they stand in the table.
    struct Section {
        QString group;
        QString heading;
        QList<ScriptCoverage::Language> entries;
    };
    static QList<Section> sections();
    // The row's bit; 0 for an id the table lacks or a row past the mask's 64 bits.
    static quint64 bitOf(const QString& id);

    // One row: a borderless button the whole width of the popover.
    class Line : public QAbstractButton {
    public:
        Line(const ScriptCoverage::Language& language, QWidget* parent);
        const QString& id() const { return m_id; }
        const QString& label() const { return m_label; }
        bool isOn() const { return m_on; }
        qint64 count() const { return m_count; }
        void setShown(bool on, qint64 count);
        QSize sizeHint() const override;

    protected:
        void paintEvent(QPaintEvent* event) override;

    private:
        QString m_id;
        QString m_label;
        bool m_on = false;
        qint64 m_count = 0;
    };

    LanguagePicker(Browsing& browsing, LibraryState& library, QWidget* parent = nullptr);

    QAbstractButton* clearButton() const { return m_clear; }
    QList<Line*> lines() const { return m_lines; }
    Line* line(const QString& id) const;
    QStringList headings() const;

private:
    void follow();

    Browsing& m_browsing;
    LibraryState& m_library;
    QAbstractButton* m_clear = nullptr;
    QList<Line*> m_lines;
    QList<QLabel*> m_headings;
};
