#include "ui/inspector/SimilarFontRow.h"

#include "ui/inspector/SimilarFontsPanel.h"
#include "ui/panes/QueuedSampleLabel.h"
#include "ui/widgets/Styles.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr double kSimilarLineFactor = 1.3;

} // namespace

SimilarFontRow::SimilarFontRow(SampleRenderQueue& queue, QString sampleKey, QWidget* parent)
    : QAbstractButton(parent)
    , m_sampleKey(std::move(sampleKey))
    , m_sample(new QueuedSampleLabel(queue, this))
    , m_family(new QLabel(this))
    , m_percentage(new QLabel(this))
{
    setObjectName(QStringLiteral("similarRow"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    // A plain button: its parts take the label colours of the column, not a push button's text colour
    // (children follow the roles of the widget they sit on).
    setBackgroundRole(QPalette::Window);
    setForegroundRole(QPalette::WindowText);

    m_sample->setObjectName(QStringLiteral("sample"));
    m_sample->setFixedHeight(int(std::ceil(kSampleSize * kSimilarLineFactor)));
    m_sample->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_family->setObjectName(QStringLiteral("family"));
    m_family->setTextFormat(Qt::PlainText);
    m_family->setFont(Styles::font(kNameSize));
    m_percentage->setObjectName(QStringLiteral("percentage"));
    m_percentage->setTextFormat(Qt::PlainText);
    // Digits of the interface font are of one width, so the percentages line up.
    m_percentage->setFont(Styles::font(kNameSize));
    m_percentage->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The labels are parts of the button: clicks and hovers go to the row.
    for (QWidget* part :
        { static_cast<QWidget*>(m_sample), static_cast<QWidget*>(m_family), static_cast<QWidget*>(m_percentage) })
        part->setAttribute(Qt::WA_TransparentForMouseEvents);
    drawColours();

    auto* names = new QVBoxLayout;
    names->setContentsMargins(0, 0, 0, 0);
    names->setSpacing(0);
    names->addWidget(m_sample);
    names->addWidget(m_family);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, kVerticalPadding, 0, kVerticalPadding);
    layout->setSpacing(kSpacing);
    layout->addLayout(names, 1);
    layout->addWidget(m_percentage, 0, Qt::AlignVCenter);
}

void SimilarFontRow::setMatch(const FontRecord& face, float score, const QString& sample)
{
    m_face = face;
    QueuedSampleLabel::Content content;
    content.key = m_sampleKey;
    content.face = QueuedSampleLabel::locate(face);
    content.fileStamp = face.fileStamp();
    content.postScriptName = face.postScriptName;
    content.text = sample;
    content.pixelSize = kSampleSize;
    m_sample->setContent(content);
    m_family->setText(face.family);
    m_percentage->setText(tr("%1 %").arg(SimilarFontsPanel::percentage(score)));
}

QString SimilarFontRow::percentageText() const
{
    return m_percentage->text();
}

QSize SimilarFontRow::sizeHint() const
{
    return layout() ? layout()->sizeHint() : QAbstractButton::sizeHint();
}

void SimilarFontRow::paintEvent(QPaintEvent*)
{
    // A plain button: its parts draw themselves, the row adds nothing.
}

void SimilarFontRow::changeEvent(QEvent* event)
{
    QAbstractButton::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        drawColours();
}

void SimilarFontRow::drawColours()
{
    Styles::setTextColour(m_family, Styles::secondaryLabel(palette()));
    Styles::setTextColour(m_percentage, Styles::secondaryLabel(palette()));
}
