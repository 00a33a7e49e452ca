/*
 * Draws the inspector's activation switch for one family and carries out its flips. setFamily
 * stores the family and the face's file path. refresh derives the switch, its label, the folder
 * line and the hint from the library and the watched folders through
 * InspectorSections::activation. A click reaches flip, which marks the family busy under its NFC
 * name, disables the switch and starts a coroutine that asks the library for the change. When that
 * finishes, a callback clears the mark and redraws from whatever state resulted.
 */
#include "ui/inspector/ActivationSection.h"

#include "app/LibraryState.h"
#include "library/FolderLibrary.h"
#include "platform/Text.h"
#include "ui/inspector/InspectorSections.h"
#include "ui/widgets/MiniSwitch.h"
#include "ui/widgets/Styles.h"
#include "ui/widgets/WrappedLabel.h"

#include <QCoro/QCoroTask>

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>

#include <exception>

namespace {

QLabel* textLabel(const QFont& font, QWidget* parent)
{
    // A WrappedLabel, so a long folder line or hint wraps instead of widening the column.
    auto* label = new WrappedLabel(parent);
    label->setFont(font);
    return label;
}

// One task per flip. The library reports an incomplete activation as its own notice; whatever happened,
// the section then shows the state that resulted.
QCoro::Task<> changeActivation(QPointer<LibraryState> library, QPointer<ActivationSection> section, FontFamily family,
    bool on, std::function<void()> done)
{
    // The task outlives the call that started it. Without the library the request is skipped.
    // Without the section done is not called, so the callback only touches a live section.
    if (library) {
        QList<FontFamily> families;
        families.append(family);
        try {
            // An exception is logged and swallowed, so done still runs and the switch is enabled
            // again.
            co_await library->setActive(families, on);
        } catch (const std::exception& error) {
            qWarning("Switching the activation of a family failed: %s", error.what());
        }
    }
    if (section)
        done();
}

} // namespace

ActivationSection::ActivationSection(LibraryState& library, FolderLibrary& folderLibrary, QWidget* parent)
    : Section2({ "InspectorContent", QT_TRANSLATE_NOOP("InspectorContent", "Activation") }, parent)
    , m_library(library)
    , m_folderLibrary(folderLibrary)
    , m_switch(new MiniSwitch(this))
    , m_label(textLabel(Styles::font(Styles::kCaption), this))
    , m_folder(textLabel(Styles::font(Styles::kCaption2, QFont::Medium), this))
    , m_hint(textLabel(Styles::font(Styles::kCaption2, QFont::Medium), this))
{
    setObjectName(QStringLiteral("activationSection"));
    m_switch->setObjectName(QStringLiteral("activationSwitch"));
    // Reached by the keyboard only: a click must not leave the focus on a switch that its own change
    // disables, which would hand the focus on to the next field.
    m_switch->setFocusPolicy(Qt::TabFocus);
    m_folder->setObjectName(QStringLiteral("watchedFolder"));
    m_hint->setObjectName(QStringLiteral("activationHint"));
    m_hint->setText(tr("Glisser la police sur une app l'active automatiquement."));
    drawColours();

    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->addWidget(m_switch, 0, Qt::AlignVCenter);
    row->addWidget(m_label, 1, Qt::AlignVCenter);
    addLayout(row);
    addWidget(m_folder);
    addWidget(m_hint);

    connect(m_switch, &MiniSwitch::clicked, this, &ActivationSection::flip);
}

void ActivationSection::setFamily(const FontFamily& family, const FontRecord& face)
{
    m_family = family;
    m_filePath = face.filePath;
    refresh();
}

bool ActivationSection::isBusy() const
{
    // Keyed by the NFC form of the name, so two Unicode spellings of one family name count as the
    // same family.
    return m_family && m_busy.contains(Text::nfc(m_family->name));
}

void ActivationSection::refresh()
{
    // Before any family is set, nothing is drawn.
    if (!m_family)
        return;
    const InspectorSections::Activation shown = InspectorSections::activation(m_library.activationState(*m_family),
        m_folderLibrary.folderContaining(m_filePath), m_library.inactiveFaces(*m_family).size());
    m_switch->setChecked(shown.on);
    // A family with a change under way keeps its switch disabled, even when shown again after the
    // selection leaves and returns.
    m_switch->setEnabled(!isBusy());
    m_label->setText(shown.label);
    m_folder->setText(shown.folderLine.value_or(QString()));
    m_folder->setVisible(shown.folderLine.has_value());
    m_hint->setVisible(shown.hint);
}

void ActivationSection::drawColours()
{
    Styles::setTextColour(m_folder, Styles::secondaryLabel(palette()));
    Styles::setTextColour(m_hint, Styles::secondaryLabel(palette()));
}

void ActivationSection::changeEvent(QEvent* event)
{
    // Text colours are set explicitly, so a palette change must draw them again.
    Section2::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        drawColours();
}

void ActivationSection::flip(bool on)
{
    // A click without a family, or during a change, is undone: refresh sets the switch back to the
    // library's state.
    if (!m_family || isBusy()) {
        refresh();
        return;
    }
    const QString key = Text::nfc(m_family->name);
    // Marked before the redraw, so refresh disables the switch at once.
    m_busy.insert(key);
    refresh();
    QPointer<ActivationSection> self(this);
    // The task is started and not awaited; flip returns while the library works.
    changeActivation(QPointer<LibraryState>(&m_library), self, *m_family, on, [self, key] {
        self->m_busy.remove(key);
        self->refresh();
    });
}
