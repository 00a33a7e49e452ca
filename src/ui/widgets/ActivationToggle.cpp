/*
 * Draws and drives a family's activation pill. refresh is the only place m_drawn changes: it reads
 * the library's state, hides the pill for system families, picks the hover help and relays out
 * when the state changed. The constructor, setFamily, clearFamily and the three connected signals
 * all funnel into it. A click goes through act, which starts switchActivation from the last drawn
 * state; the pill changes only when the resulting signals call refresh again. sizeHint and
 * paintEvent share the same padding, dot and label measures.
 */
#include "ui/widgets/ActivationToggle.h"

#include "app/LibraryState.h"
#include "library/ActivationManager.h"
#include "library/FolderLibrary.h"
#include "ui/widgets/HoverHelp.h"
#include "ui/widgets/Styles.h"

#include <QCoro/QCoroTask>

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

#include <cmath>
#include <exception>

QCoro::Task<> ActivationToggle::switchActivation(QPointer<LibraryState> library, FontFamily family, bool activate)
{
    // The QPointer is null once the library is destroyed, so a task started before that returns
    // without touching it.
    if (!library)
        co_return;
    QList<FontFamily> families;
    families.append(family);
    // An exception from setActive is logged and swallowed here, since act discards the task and no
    // caller awaits it.
    try {
        co_await library->setActive(families, activate);
    } catch (const std::exception& error) {
        qWarning("Switching the activation of a family failed: %s", error.what());
    }
}

ActivationToggle::ActivationToggle(
    LibraryState& library, ActivationManager& activation, FolderLibrary& folders, bool compact, QWidget* parent)
    : QAbstractButton(parent)
    , m_library(library)
    , m_compact(compact)
{
    setObjectName(QStringLiteral("activationToggle"));
    setFont(Styles::font(kFontSize, QFont::Medium));
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // All three signals call refresh; the pill never polls its state.
    connect(&activation, &ActivationManager::activePathsChanged, this, &ActivationToggle::refresh);
    // A twin found linked changes what a family's state is.
    connect(&library, &LibraryState::installedCopiesChanged, this, &ActivationToggle::refresh);
    connect(&folders, &FolderLibrary::foldersChanged, this, &ActivationToggle::refresh);
    connect(this, &QAbstractButton::clicked, this, &ActivationToggle::act);
    // With no family yet, the drawn state stays system, so this first refresh hides the pill.
    refresh();
}

ActivationToggle::ActivationToggle(LibraryState& library, ActivationManager& activation, FolderLibrary& folders,
    const FontFamily& family, bool compact, QWidget* parent)
    : ActivationToggle(library, activation, folders, compact, parent)
{
    setFamily(family);
}

void ActivationToggle::setFamily(const FontFamily& family)
{
    m_family = family;
    refresh();
}

void ActivationToggle::clearFamily()
{
    m_family.reset();
    refresh();
}

QString ActivationToggle::label(LibraryState::ActivationState state)
{
    switch (state) {
    case LibraryState::ActivationState::active:
        return tr("Active");
    case LibraryState::ActivationState::partial:
        return tr("Partielle");
    case LibraryState::ActivationState::inactive:
        return tr("Inactive");
    case LibraryState::ActivationState::system:
        // System has no label and falls through to the empty string, as would any unlisted value.
        break;
    }
    return {};
}

QString ActivationToggle::label() const
{
    return m_compact ? QString() : label(m_drawn);
}

bool ActivationToggle::isOn() const
{
    // Partial counts as on, so it is drawn green and a click deactivates the whole family.
    return m_drawn == LibraryState::ActivationState::active || m_drawn == LibraryState::ActivationState::partial;
}

void ActivationToggle::refresh()
{
    const LibraryState::ActivationState drawn
        = m_family ? m_library.activationState(*m_family) : LibraryState::ActivationState::system;
    // This is computed before m_drawn is overwritten; only a change of state can change the
    // label's width, so only then is geometry recomputed.
    const bool changed = drawn != m_drawn;
    m_drawn = drawn;

    if (m_drawn == LibraryState::ActivationState::system) {
        // The flag records that refresh did the hiding, so showing again undoes only its own hide.
        if (!m_hiddenForSystem) {
            m_hiddenForSystem = true;
            hide();
        }
        return;
    }
    if (m_hiddenForSystem) {
        m_hiddenForSystem = false;
        // A pill of its own window waits for its owner to show it.
        if (parentWidget())
            show();
    }
    if (isOn())
        HoverHelp::attach(this, { "ActivationToggle", QT_TRANSLATE_NOOP("ActivationToggle", "Activée") },
            { "ActivationToggle",
                QT_TRANSLATE_NOOP("ActivationToggle",
                    "Active pour toutes les apps. Cliquez pour la désactiver (le fichier reste en place).") });
    else
        HoverHelp::attach(this, { "ActivationToggle", QT_TRANSLATE_NOOP("ActivationToggle", "Désactivée") },
            { "ActivationToggle",
                QT_TRANSLATE_NOOP("ActivationToggle",
                    "Visible dans Glyphora seulement. Cliquez pour l'activer dans toutes les apps.") });
    if (changed)
        updateGeometry();
    update();
}

void ActivationToggle::act()
{
    // The target follows m_drawn: inactive activates, while active or partial deactivates.
    if (!m_family || m_drawn == LibraryState::ActivationState::system)
        return;
    // The pill redraws from the active set whatever happened.
    switchActivation(QPointer<LibraryState>(&m_library), *m_family, m_drawn == LibraryState::ActivationState::inactive);
}

QSize ActivationToggle::sizeHint() const
{
    const QFontMetricsF metrics(font());
    const qreal padding = m_compact ? kCompactPaddingH : kPaddingH;
    // Worked width, not compact: 2*6 + 6 = 18, plus 4 and the label's advance; the height is
    // max(6, line height) + 4.
    qreal width = 2 * padding + kDotSize;
    const QString text = label();
    if (!text.isEmpty())
        width += kSpacing + metrics.horizontalAdvance(text);
    const qreal height = std::max<qreal>(kDotSize, metrics.height()) + 2 * kPaddingV;
    return { static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(height)) };
}

bool ActivationToggle::hitButton(const QPoint& position) const
{
    // The whole capsule, its transparent parts included.
    return rect().contains(position);
}

void ActivationToggle::paintEvent(QPaintEvent*)
{
    if (m_drawn == LibraryState::ActivationState::system)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor tint = isOn() ? Styles::green() : Styles::secondaryLabel(palette());

    const QRectF bounds = QRectF(rect());
    QPainterPath capsule;
    capsule.addRoundedRect(bounds, bounds.height() / 2, bounds.height() / 2);
    QColor fill = tint;
    // The fill keeps the tint's hue at 12% of its alpha; an off dot below uses 50%.
    fill.setAlphaF(tint.alphaF() * kFillOpacity);
    painter.fillPath(capsule, fill);

    const qreal padding = m_compact ? kCompactPaddingH : kPaddingH;
    QColor dot = tint;
    if (!isOn())
        dot.setAlphaF(tint.alphaF() * kOffDotOpacity);
    painter.setPen(Qt::NoPen);
    painter.setBrush(dot);
    // The dot is centred vertically: for a height of 17, its top is at (17 - 6) / 2 = 5.5.
    painter.drawEllipse(QRectF(padding, (bounds.height() - kDotSize) / 2, kDotSize, kDotSize));

    const QString text = label();
    if (text.isEmpty())
        return;
    painter.setPen(tint);
    painter.setFont(font());
    // The text starts after the dot and spacing, e.g. 6 + 6 + 4 = 16 when not compact.
    const qreal textLeft = padding + kDotSize + kSpacing;
    painter.drawText(
        QRectF(textLeft, 0, bounds.width() - textLeft, bounds.height()), Qt::AlignLeft | Qt::AlignVCenter, text);
}
