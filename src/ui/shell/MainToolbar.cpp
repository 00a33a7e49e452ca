/*
 * Builds the main window's toolbar and keeps each control in step with the shared state it shows.
 * The constructor lays out three groups split by two expanding spacers, then paints every symbol
 * once all buttons exist. Each control writes the user's changes into Browsing, HostActions or
 * Prompts. A follow method, connected to that object's change signal and also called once while
 * building, reads the state back, so a control starts correct and shows changes made elsewhere.
 * Symbols are repainted on palette changes and whenever shuffle starts or stops.
 */
#include "ui/shell/MainToolbar.h"

#include "app/Browsing.h"
#include "app/HostActions.h"
#include "app/Prompts.h"
#include "bridge/HostApp.h"
#include "ui/shell/DarkModeSwitch.h"
#include "ui/shell/LibrarySearchField.h"
#include "ui/shell/PreviewTextField.h"
#include "ui/shell/ViewModePicker.h"
#include "ui/widgets/HoverHelp.h"
#include "ui/widgets/Styles.h"
#include "ui/widgets/Symbols.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>
#include <QToolButton>

#include <cmath>

namespace {

// The size control's two letter symbols are drawn smaller than the toolbar's kSymbolSize, with
// their own spacing and side padding.
constexpr int kSizeSymbolSize = 13;
constexpr int kSizeSpacing = 9;
constexpr int kSizePadding = 6;

} // namespace

MainToolbar::MainToolbar(const Parts& parts, QWidget* parent)
    : QToolBar(parent)
    , m_parts(parts)
{
    setObjectName(QStringLiteral("MainToolbar"));
    setMovable(false);
    setFloatable(false);
    setContextMenuPolicy(Qt::PreventContextMenu);
    setIconSize(QSize(kSymbolSize, kSymbolSize));
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    // The toolbar cannot be hidden: it holds no title and the window has no other way to its controls.
    toggleViewAction()->setVisible(false);

    // The two flexible spaces share the free width, which keeps the centre group between the
    // leading and trailing groups.
    addLeadingGroup();
    addFlexibleSpace();
    addCentreGroup();
    addFlexibleSpace();
    addTrailingGroup();
    // Runs after all groups exist; the earlier call made from followShuffle ran before the size
    // control and inspector button were built.
    drawSymbols();
}

QString MainToolbar::sizeHelpDetail(double size)
{
    // A NaN or infinite size shows as 0, and the fraction is cut toward zero: 36.75 gives "36 pt",
    // and -0.5 gives "0 pt".
    const double whole = std::isfinite(size) ? std::trunc(size) : 0.0;
    return QString::number(static_cast<qint64>(whole)) + QStringLiteral(" pt");
}

void MainToolbar::addLeadingGroup()
{
    m_viewModePicker = new ViewModePicker(m_parts.browsing, this);
    m_viewModePickerAction = addWidget(m_viewModePicker);
    connect(&m_parts.browsing, &Browsing::sidebarSelectionChanged, this, &MainToolbar::followSidebarSelection);
    // Called once so the picker's visibility is right before the first selection change arrives.
    followSidebarSelection();

    m_identifyButton = new QToolButton(this);
    m_identifyButton->setObjectName(QStringLiteral("IdentifyButton"));
    m_identifyButton->setText(tr("Identifier"));
    m_identifyButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_identifyButton->setAutoRaise(true);
    HoverHelp::attach(m_identifyButton, { "MainToolbar", QT_TRANSLATE_NOOP("MainToolbar", "Identifier une police") },
        { "MainToolbar",
            QT_TRANSLATE_NOOP("MainToolbar",
                "À partir d'une image (Ctrl+Maj+I). Vous pouvez aussi déposer une image sur la fenêtre.") });
    // The button only raises the prompt flag; whatever observes Prompts opens the sheet, and the
    // same flag serves the menu command.
    connect(m_identifyButton, &QToolButton::clicked, this, [this] { m_parts.prompts.setShowIdentify(true); });
    addWidget(m_identifyButton);

    m_darkModeSwitch = new DarkModeSwitch(m_parts.settings, m_parts.system, this);
    addWidget(m_darkModeSwitch);
}

void MainToolbar::addCentreGroup()
{
    m_previewTextField = new PreviewTextField(m_parts.settings, this);
    m_previewTextField->setMinimumWidth(kPreviewMinimumWidth);
    m_previewTextField->setMaximumWidth(kPreviewIdealWidth);
    m_previewTextField->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_previewTextField->setPreviewText(m_parts.browsing.previewText());
    // Two-way link: the field's edits go into Browsing, and Browsing's changes from any source are
    // pushed back into the field.
    connect(m_previewTextField, &PreviewTextField::previewTextChanged, &m_parts.browsing, &Browsing::setPreviewText);
    connect(&m_parts.browsing, &Browsing::previewTextChanged, m_previewTextField,
        [this] { m_previewTextField->setPreviewText(m_parts.browsing.previewText()); });
    addWidget(m_previewTextField);

    m_shuffleButton = new QToolButton(this);
    m_shuffleButton->setObjectName(QStringLiteral("ShuffleButton"));
    m_shuffleButton->setAutoRaise(true);
    m_shuffleButton->setAccessibleName(QStringLiteral("Font Shuffle"));
    connect(&m_parts.hostActions, &HostActions::shuffleActiveChanged, this, &MainToolbar::followShuffle);
    // Each click reads the current state, so the button starts or stops shuffle; followShuffle
    // then updates the bubble and the symbol.
    connect(m_shuffleButton, &QToolButton::clicked, this, [this] {
        if (m_parts.hostActions.shuffleActive())
            m_parts.hostActions.stopShuffle();
        else
            m_parts.hostActions.startShuffle();
    });
    // At this point only the identify and shuffle buttons exist, so drawSymbols skips the rest
    // through its null checks.
    followShuffle();
    addWidget(m_shuffleButton);
}

void MainToolbar::addTrailingGroup()
{
    addWidget(buildSizeControl());

    m_searchField = new LibrarySearchField(m_parts.browsing, this);
    addWidget(m_searchField);

    m_inspectorButton = new QToolButton(this);
    m_inspectorButton->setObjectName(QStringLiteral("InspectorButton"));
    m_inspectorButton->setAutoRaise(true);
    m_inspectorButton->setAccessibleName(tr("Inspecteur"));
    HoverHelp::attach(m_inspectorButton, { "MainToolbar", QT_TRANSLATE_NOOP("MainToolbar", "Inspecteur") },
        { "MainToolbar",
            QT_TRANSLATE_NOOP("MainToolbar", "Affiche ou masque les détails de la police sélectionnée.") });
    connect(m_inspectorButton, &QToolButton::clicked, this, &MainToolbar::inspectorToggleRequested);
    addWidget(m_inspectorButton);
}

void MainToolbar::addFlexibleSpace()
{
    auto* space = new QWidget(this);
    space->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // The space lets clicks pass through to the toolbar behind it.
    space->setAttribute(Qt::WA_TransparentForMouseEvents);
    addWidget(space)->setObjectName(QStringLiteral("FlexibleSpace"));
}

QWidget* MainToolbar::buildSizeControl()
{
    auto* control = new QWidget(this);
    m_sizeControl = control;
    control->setObjectName(QStringLiteral("PreviewSizeControl"));
    auto* smaller = new QLabel(control);
    smaller->setObjectName(QStringLiteral("smaller"));
    auto* larger = new QLabel(control);
    larger->setObjectName(QStringLiteral("larger"));

    m_sizeSlider = new QSlider(Qt::Horizontal, control);
    m_sizeSlider->setObjectName(QStringLiteral("PreviewSizeSlider"));
    // Points become hundredths: a limit of 12.5 pt becomes slider value 1250. A single step (100)
    // moves one point, a page step ten points.
    m_sizeSlider->setRange(static_cast<int>(Browsing::kMinimumPreviewSize * kSliderScale),
        static_cast<int>(Browsing::kMaximumPreviewSize * kSliderScale));
    m_sizeSlider->setSingleStep(kSliderScale);
    m_sizeSlider->setPageStep(10 * kSliderScale);
    m_sizeSlider->setMinimumWidth(kSliderMinimumWidth);
    m_sizeSlider->setMaximumWidth(kSliderMaximumWidth);
    m_sizeSlider->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_sizeSlider->setAccessibleName(tr("Taille d'aperçu"));
    connect(m_sizeSlider, &QSlider::valueChanged, this,
        [this](int value) { m_parts.browsing.setPreviewSize(static_cast<double>(value) / kSliderScale); });

    auto* layout = new QHBoxLayout(control);
    layout->setContentsMargins(kSizePadding, 0, kSizePadding, 0);
    layout->setSpacing(kSizeSpacing);
    layout->addWidget(smaller, 0, Qt::AlignVCenter);
    layout->addWidget(m_sizeSlider, 0, Qt::AlignVCenter);
    layout->addWidget(larger, 0, Qt::AlignVCenter);

    connect(&m_parts.browsing, &Browsing::previewSizeChanged, this, &MainToolbar::followPreviewSize);
    // Sets the slider and the bubble from the current size before the control is first shown.
    followPreviewSize();
    return control;
}

void MainToolbar::followSidebarSelection()
{
    // Hides the picker through its toolbar action rather than the widget. With fewer than two
    // modes for the selection there is nothing to choose.
    m_viewModePickerAction->setVisible(ViewModePicker::modesFor(m_parts.browsing.sidebarSelection()).size() >= 2);
}

void MainToolbar::followShuffle()
{
    const bool active = m_parts.hostActions.shuffleActive();
    QString detail;
    if (active) {
        detail = tr("Actif : ↑ ↓ changent la police dans votre document, en direct. Échap ou un clic pour arrêter.");
    } else {
        detail = tr("Sélectionnez du texte dans %1, cliquez ici, puis faites défiler les polices avec ↑ ↓ : elles "
                    "s'appliquent en direct.")
                     .arg(HostApp::runningHere().displayName());
    }
    HoverHelp::attachVerbatim(m_shuffleButton, tr("Font Shuffle"), detail);
    // The shuffle symbol and its colour depend on the state, so they are repainted here.
    drawSymbols();
}

void MainToolbar::followPreviewSize()
{
    const double size = m_parts.browsing.previewSize();
    {
        // The slider shows the state's size; only the user's moves write it back.
        const QSignalBlocker blocker(m_sizeSlider);
        // Rounds to the nearest hundredth: 12.346 pt gives 1234.6, stored as 1235. Without the
        // blocker, valueChanged would write 12.35 back into Browsing and replace the exact size.
        m_sizeSlider->setValue(static_cast<int>(std::lround(size * kSliderScale)));
    }
    // The bubble shows the state's size, not the slider's rounded value.
    HoverHelp::attachVerbatim(m_sizeControl, tr("Taille d'aperçu"), sizeHelpDetail(size));
}

void MainToolbar::changeEvent(QEvent* event)
{
    QToolBar::changeEvent(event);
    // The symbol colours come from the palette, so a switch between light and dark must repaint
    // them.
    if (event->type() == QEvent::PaletteChange)
        drawSymbols();
}

void MainToolbar::drawSymbols()
{
    const QPalette& colours = palette();
    // Each button is checked for null because this also runs during construction, before later
    // groups are built.
    if (m_identifyButton)
        Symbols::setSymbol(
            m_identifyButton, QStringLiteral("text.viewfinder"), kSymbolSize, Styles::primaryLabel(colours));
    if (m_shuffleButton) {
        if (m_parts.hostActions.shuffleActive())
            Symbols::setSymbol(
                m_shuffleButton, QStringLiteral("shuffle.circle.fill"), kSymbolSize, Styles::accent(colours));
        else
            Symbols::setSymbol(m_shuffleButton, QStringLiteral("shuffle"), kSymbolSize, Styles::primaryLabel(colours));
    }
    if (m_sizeControl) {
        const QColor tertiary = Styles::tertiaryLabel(colours);
        // The labels are found by the object names set in buildSizeControl; renaming either one
        // there leaves its symbol undrawn.
        Symbols::setSymbol(m_sizeControl->findChild<QLabel*>(QStringLiteral("smaller")),
            QStringLiteral("textformat.size.smaller"), kSizeSymbolSize, tertiary);
        Symbols::setSymbol(m_sizeControl->findChild<QLabel*>(QStringLiteral("larger")),
            QStringLiteral("textformat.size.larger"), kSizeSymbolSize, tertiary);
    }
    if (m_inspectorButton)
        Symbols::setSymbol(
            m_inspectorButton, QStringLiteral("sidebar.right"), kSymbolSize, Styles::primaryLabel(colours));
}
