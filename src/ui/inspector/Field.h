#pragma once

#include "platform/Scheduler.h"
#include "ui/widgets/TextKey.h"

#include <QString>
#include <QWidget>

#include <chrono>

class QLabel;
class QToolButton;
class SelectableText;

// One labelled value row: a fixed-width label, the value (verbatim, selectable) and, when copyable, a
// copy button that puts the value on the clipboard as plain text and shows a checkmark for 1.2 s. The
// value wraps anywhere when it must, so a long token never widens the column.
class Field : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString label READ label)
    Q_PROPERTY(QString value READ value)
    Q_PROPERTY(bool copied READ isCopied NOTIFY copiedChanged)

public:
    static constexpr int kLabelWidth = 96;
    static constexpr int kSpacing = 8;
    static constexpr qreal kMonoSize = 10.5;
    static constexpr int kCopySymbolSize = 10;
    static constexpr std::chrono::milliseconds kCopiedDuration { 1200 };

    Field(const TextKey& label, const QString& value, bool mono, bool copyable, QWidget* parent = nullptr);
    Field(Scheduler& scheduler, const TextKey& label, const QString& value, bool mono, bool copyable,
        QWidget* parent = nullptr);

    QString label() const { return m_label.text(); }
    QString value() const { return m_value; }
    // Shows another value in the same row (a list of rows following a selection reuses its rows).
    void setValue(const QString& value);
    bool isMono() const { return m_mono; }
    bool isCopyable() const { return m_copyButton != nullptr; }
    bool isCopied() const { return m_copied; }

    QLabel* labelWidget() const { return m_labelWidget; }
    SelectableText* valueWidget() const { return m_valueWidget; }
    // Null when the row is not copyable.
    QToolButton* copyButton() const { return m_copyButton; }

    // Replaces the clipboard's content with the value as plain text. Each copy ends its checkmark
    // kCopiedDuration later; a later copy does not extend an earlier one.
    void copy();

signals:
    void copiedChanged(bool copied);

protected:
    void changeEvent(QEvent* event) override;

private:
    void setCopied(bool copied);
    void drawColours();

    Scheduler& m_scheduler;
    TextKey m_label;
    QString m_value;
    bool m_mono;
    bool m_copied = false;
    QLabel* m_labelWidget;
    SelectableText* m_valueWidget;
    QToolButton* m_copyButton = nullptr;
};
