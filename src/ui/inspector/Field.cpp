/*
 * Builds one labelled value row as a horizontal layout: a fixed-width caption, a selectable value
 * that takes the spare width and, if copyable, a copy button. The short constructor passes
 * realScheduler() to the one taking a Scheduler, so the copy checkmark's timeout can be driven by
 * another scheduler. copy() writes the value to the clipboard and sets m_copied through setCopied,
 * which redraws the button and emits copiedChanged; a scheduled call clears it again. drawColours
 * reads the palette, so changeEvent calls it again on a palette change.
 */
#include "ui/inspector/Field.h"

#include "ui/widgets/HoverHelp.h"
#include "ui/widgets/SelectableText.h"
#include "ui/widgets/Styles.h"
#include "ui/widgets/Symbols.h"
#include "ui/widgets/WrappedLabel.h"

#include <QClipboard>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QToolButton>

namespace {

// Symbol names passed to Symbols::setSymbol: the first while the row is idle, the second while
// m_copied is set.
constexpr auto kCopySymbol = "doc.on.doc";
constexpr auto kCopiedSymbol = "checkmark";

} // namespace

Field::Field(const TextKey& label, const QString& value, bool mono, bool copyable, QWidget* parent)
    : Field(realScheduler(), label, value, mono, copyable, parent)
{
}

Field::Field(
    Scheduler& scheduler, const TextKey& label, const QString& value, bool mono, bool copyable, QWidget* parent)
    : QWidget(parent)
    , m_scheduler(scheduler)
    , m_label(label)
    , m_value(value)
    , m_mono(mono)
    , m_labelWidget(new WrappedLabel(this))
    , m_valueWidget(new SelectableText(this))
{
    m_labelWidget->setText(m_label.text());
    // With a fixed width, every row's values start in the same column, and a longer label cannot
    // widen that column.
    m_labelWidget->setFixedWidth(kLabelWidth);
    m_labelWidget->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_labelWidget->setFont(Styles::font(Styles::kCaption));

    // Values come from data: plain text, never interpreted as markup.
    m_valueWidget->setFont(mono ? Styles::monospaceFont(kMonoSize) : Styles::font(Styles::kCaption));
    m_valueWidget->setText(m_value);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kSpacing);
    layout->addWidget(m_labelWidget, 0, Qt::AlignTop);
    // Stretch factor 1 gives the value all the width that the label and the button leave.
    layout->addWidget(m_valueWidget, 1, Qt::AlignTop);

    if (copyable) {
        m_copyButton = new QToolButton(this);
        m_copyButton->setAutoRaise(true);
        m_copyButton->setFocusPolicy(Qt::NoFocus);
        connect(m_copyButton, &QToolButton::clicked, this, &Field::copy);
        HoverHelp::attach(m_copyButton, { "Field", QT_TRANSLATE_NOOP("Field", "Copier") },
            { "Field", QT_TRANSLATE_NOOP("Field", "Copie cette valeur dans le presse-papiers.") });
        layout->addWidget(m_copyButton, 0, Qt::AlignTop);
    }
    // Sets the label colour and, on copyable rows, the idle copy symbol before the row is first
    // shown.
    drawColours();
}

void Field::setValue(const QString& value)
{
    // An equal value skips setText, so a reused row showing the same value does no work in its
    // value widget.
    if (value == m_value)
        return;
    m_value = value;
    m_valueWidget->setText(value);
}

void Field::copy()
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(m_value);
    setCopied(true);
    // The guard makes a timeout that fires after the row is deleted do nothing. Each copy
    // schedules its own reset, so the first timeout clears the checkmark even when a later copy
    // came in between.
    QPointer<Field> self(this);
    m_scheduler.schedule(kCopiedDuration, [self] {
        if (self)
            self->setCopied(false);
    });
}

void Field::setCopied(bool copied)
{
    // A call with the current state neither redraws nor emits, so copiedChanged reports only real
    // transitions.
    if (copied == m_copied)
        return;
    m_copied = copied;
    drawColours();
    emit copiedChanged(copied);
}

void Field::drawColours()
{
    Styles::setTextColour(m_labelWidget, Styles::secondaryLabel(palette()));
    if (!m_copyButton)
        return;
    if (m_copied)
        Symbols::setSymbol(m_copyButton, QLatin1String(kCopiedSymbol), kCopySymbolSize, Styles::green());
    else
        Symbols::setSymbol(m_copyButton, QLatin1String(kCopySymbol), kCopySymbolSize, Styles::tertiaryLabel(palette()));
}

void Field::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Colours derive from the palette: a switch between light and dark redraws them.
    if (event->type() == QEvent::PaletteChange)
        drawColours();
}
