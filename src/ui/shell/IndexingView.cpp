/*
 * Shows the index's progress as a centred column: symbol, title, bar, message and an optional
 * note, with stretches above and below. The progress is stored exactly as given, and only the
 * bar's value is converted by barValue. Each setter emits its signal only when the value actually
 * changes. The message is compared by canonical equivalence, not by exact code points.
 */
#include "ui/shell/IndexingView.h"

#include "platform/Text.h"
#include "ui/widgets/Styles.h"
#include "ui/widgets/Symbols.h"

#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

IndexingView::IndexingView(QWidget* parent)
    : QWidget(parent)
    , m_bar(new QProgressBar(this))
    , m_message(new QLabel(this))
    , m_note(new QLabel(tr("Uniquement au premier lancement : ensuite, le démarrage est instantané."), this))
{
    setObjectName(QStringLiteral("IndexingView"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

    auto* symbol = new QLabel(this);
    symbol->setAlignment(Qt::AlignCenter);
    Symbols::setSymbol(symbol, QStringLiteral("textformat"), kSymbolSize, Styles::accent(palette()));

    auto* title = new QLabel(tr("Analyse de votre bibliothèque"), this);
    title->setAlignment(Qt::AlignCenter);
    title->setFont(Styles::font(Styles::kTitle2, QFont::Medium));

    // The range is 0 to kBarSteps, so a progress of 1.0 fills the bar.
    m_bar->setRange(0, kBarSteps);
    m_bar->setValue(0);
    m_bar->setTextVisible(false);
    m_bar->setFixedWidth(kBarWidth);

    m_message->setTextFormat(Qt::PlainText);
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setFont(Styles::font(Styles::kCallout));
    Styles::setTextColour(m_message, Styles::secondaryLabel(palette()));

    QLabel* note = m_note;
    note->setAlignment(Qt::AlignCenter);
    note->setWordWrap(true);
    note->setFont(Styles::font(Styles::kCaption));
    Styles::setTextColour(note, Styles::secondaryLabel(palette()));

    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(kSpacing);
    layout->addStretch(1);
    layout->addWidget(symbol, 0, Qt::AlignHCenter);
    layout->addWidget(title, 0, Qt::AlignHCenter);
    layout->addWidget(m_bar, 0, Qt::AlignHCenter);
    layout->addWidget(m_message, 0, Qt::AlignHCenter);
    // Full width, text centred: a wrapping label squeezed to its hint width is cut off.
    layout->addWidget(note);
    layout->addStretch(1);
}

void IndexingView::setFirstLaunchNoteShown(bool shown)
{
    // The view uses the explicit hidden flag, so isFirstLaunchNoteShown reports the setting even
    // while the whole view is not on screen.
    m_note->setHidden(!shown);
}

bool IndexingView::isFirstLaunchNoteShown() const
{
    return !m_note->isHidden();
}

QString IndexingView::message() const
{
    return m_message->text();
}

void IndexingView::setProgress(double progress)
{
    // The comparison is exact. NaN never equals itself, so each NaN that is set is stored again
    // and emitted again.
    if (progress == m_progress)
        return;
    m_progress = progress;
    m_bar->setValue(barValue(progress));
    emit progressChanged(progress);
}

void IndexingView::setMessage(const QString& message)
{
    // If the new text is canonically equivalent to the shown one but encoded differently, the
    // label keeps its old text and no signal is sent.
    if (Text::canonicallyEqual(message, m_message->text()))
        return;
    m_message->setText(message);
    emit messageChanged(message);
}

int IndexingView::barValue(double progress)
{
    // NaN and both infinities give an empty bar. Positive infinity therefore gives 0, not a full
    // bar.
    if (!std::isfinite(progress))
        return 0;
    // Clamped, scaled and rounded: 0.4567 becomes 456.7 and then 457, 1.3 becomes 1000, and -0.2
    // becomes 0.
    return static_cast<int>(std::lround(std::clamp(progress, 0.0, 1.0) * kBarSteps));
}
