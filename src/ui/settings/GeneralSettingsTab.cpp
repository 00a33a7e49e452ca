/*
 * Builds the Général tab from three groups stacked at the top (library, updates, index path), with
 * a stretch taking the space left below. The library group shows counts redrawn on three
 * LibraryState signals, a rebuild button, the tray-icon switch and the language picker. The update
 * rows depend on the build having a feed URL: without one only the version and a caption appear,
 * m_automaticChecks stays null and showUpdateState does nothing. showUpdateState reads the
 * Updater's controller at build time, on its signals and on every show, and drawColours recolours
 * the secondary labels when the palette changes.
 */
#include "ui/settings/GeneralSettingsTab.h"

#include "app/AppLanguage.h"
#include "app/CountTexts.h"
#include "app/LibraryState.h"
#include "app/StateTasks.h"
#include "app/Updater.h"
#include "core/FontIndexStore.h"
#include "platform/Localization.h"
#include "platform/Settings.h"
#include "ui/widgets/Styles.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kCountsSpacing = 3;
constexpr qreal kSmallControl = 11.0;
constexpr qreal kFolderPathSize = 10.0;
// Tight enough for every row to fit the window's fixed height without scrolling, with a feed.
constexpr int kGeneralMargin = 8;
constexpr int kGeneralSectionSpacing = 6;
constexpr int kGroupMargin = 8;
constexpr int kGeneralRowSpacing = 4;

// Gives each group the same form layout: tight margins and spacing, fields that widen, labels
// left-aligned, rows never wrapped.
QFormLayout* formOf(QGroupBox* group)
{
    auto* form = new QFormLayout(group);
    form->setContentsMargins(kGroupMargin, kGroupMargin, kGroupMargin, kGroupMargin);
    form->setVerticalSpacing(kGeneralRowSpacing);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    form->setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    form->setRowWrapPolicy(QFormLayout::DontWrapRows);
    return form;
}

} // namespace

GeneralSettingsTab::GeneralSettingsTab(LibraryState& library, Updater& updater, Settings& settings, QWidget* parent)
    : QWidget(parent)
    , m_library(library)
    , m_updater(updater)
    , m_settings(settings)
{
    setObjectName(QStringLiteral("generalSettings"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kGeneralMargin, kGeneralMargin, kGeneralMargin, kGeneralMargin);
    layout->setSpacing(kGeneralSectionSpacing);
    layout->addWidget(buildLibraryGroup());
    layout->addWidget(buildUpdatesGroup());
    layout->addWidget(buildIndexGroup());
    layout->addStretch(1);
    drawColours();
}

QWidget* GeneralSettingsTab::buildLibraryGroup()
{
    auto* group = new QGroupBox(this);
    QFormLayout* form = formOf(group);

    auto* library = new QWidget(group);
    auto* libraryLayout = new QVBoxLayout(library);
    libraryLayout->setContentsMargins(0, 0, 0, 0);
    libraryLayout->setSpacing(kCountsSpacing);
    m_counts = new QLabel(library);
    m_counts->setObjectName(QStringLiteral("libraryCounts"));
    libraryLayout->addWidget(m_counts);
    auto* rebuild = new QPushButton(tr("Reconstruire l'index"), library);
    rebuild->setObjectName(QStringLiteral("rebuildIndexButton"));
    rebuild->setFont(Styles::font(kSmallControl));
    rebuild->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Never disabled: a press while a load runs is the state's to handle.
    connect(
        rebuild, &QPushButton::clicked, this, [this] { StateTasks::rebuildIndex(QPointer<LibraryState>(&m_library)); });
    libraryLayout->addWidget(rebuild, 0, Qt::AlignLeft);
    form->addRow(tr("Bibliothèque"), library);
    // Any change to families, records or indexing state rewrites the counts; the call below fills
    // them at once.
    connect(&m_library, &LibraryState::familiesChanged, this, &GeneralSettingsTab::showCounts);
    connect(&m_library, &LibraryState::allRecordsChanged, this, &GeneralSettingsTab::showCounts);
    connect(&m_library, &LibraryState::isIndexingChanged, this, &GeneralSettingsTab::showCounts);
    showCounts();

    auto* showMenuBar = new QCheckBox(tr("Afficher l'icône dans la zone de notification"), group);
    showMenuBar->setObjectName(QStringLiteral("showMenuBarToggle"));
    // A missing key reads as on, matching the key's default of true when absent.
    showMenuBar->setChecked(m_settings.boolean(QLatin1String(kShowMenuBarKey)).value_or(true));
    connect(showMenuBar, &QCheckBox::toggled, this,
        [this](bool on) { m_settings.setValue(QLatin1String(kShowMenuBarKey), on); });
    form->addRow(showMenuBar);

    auto* language = new QComboBox(group);
    language->setObjectName(QStringLiteral("languagePicker"));
    // Items follow allCases order, so the index of the current language in allCases is also its
    // index in the picker.
    for (const AppLanguage choice : AppLanguage::allCases())
        language->addItem(choice.label(), choice.rawValue());
    // Set before the currentIndexChanged connection below, so the initial selection neither
    // applies a language nor shows the note.
    language->setCurrentIndex(static_cast<int>(AppLanguage::allCases().indexOf(AppLanguage::current(m_settings))));
    form->addRow(tr("Langue"), language);
    m_languageNote
        = m_secondary.caption(tr("La nouvelle langue s'appliquera au prochain lancement de Glyphora."), group);
    m_languageNote->setObjectName(QStringLiteral("languageNote"));
    m_languageNote->hide();
    form->addRow(m_languageNote);
    // Only a change of the picked value records it: showing the picker records nothing.
    connect(language, &QComboBox::currentIndexChanged, this, [this, language](int index) {
        // An item whose data is not a known language is not applied, but the note still appears.
        if (const std::optional<AppLanguage> choice = AppLanguage::fromRawValue(language->itemData(index).toString()))
            choice->apply(m_settings);
        m_languageNote->show();
    });
    return group;
}

QWidget* GeneralSettingsTab::buildUpdatesGroup()
{
    auto* group = new QGroupBox(tr("Mises à jour"), this);
    group->setObjectName(QStringLiteral("updatesGroup"));
    QFormLayout* form = formOf(group);

    // Plain text, so the version string is never read as rich text.
    auto* version = new QLabel(m_updater.bundleVersion(), group);
    version->setObjectName(QStringLiteral("installedVersion"));
    version->setTextFormat(Qt::PlainText);
    m_secondary.add(version);
    form->addRow(tr("Version installée"), version);

    // With no feed URL the group stops here, leaving m_automaticChecks, m_checkNow and m_lastCheck
    // null; showUpdateState checks for this.
    if (m_updater.bundleFeedURL().isEmpty()) {
        QLabel* none = m_secondary.caption(
            tr("Les mises à jour automatiques ne sont pas configurées dans cette version."), group);
        none->setObjectName(QStringLiteral("updatesUnavailable"));
        form->addRow(none);
        return group;
    }

    m_automaticChecks = new QCheckBox(tr("Rechercher automatiquement les mises à jour"), group);
    m_automaticChecks->setObjectName(QStringLiteral("automaticChecksToggle"));
    form->addRow(m_automaticChecks);
    QLabel* explanation
        = m_secondary.caption(tr("Quand une nouvelle version sort, Glyphora vous la présente avec ses nouveautés "
                                 "et le lien de sa page. Rien n'est téléchargé ni installé sans vous."),
            group);
    explanation->setObjectName(QStringLiteral("updatesCaption"));
    form->addRow(explanation);

    auto* checkRow = new QWidget(group);
    auto* checkLayout = new QHBoxLayout(checkRow);
    checkLayout->setContentsMargins(0, 0, 0, 0);
    m_checkNow = new QPushButton(tr("Rechercher maintenant"), checkRow);
    m_checkNow->setObjectName(QStringLiteral("checkNowButton"));
    checkLayout->addWidget(m_checkNow);
    m_lastCheck = m_secondary.caption(QString(), checkRow);
    m_lastCheck->setObjectName(QStringLiteral("lastCheckLabel"));
    m_lastCheck->setWordWrap(false);
    checkLayout->addWidget(m_lastCheck);
    checkLayout->addStretch(1);
    form->addRow(checkRow);

    // Without a controller the switches read off and a change is undone: there is nothing to keep it.
    connect(m_automaticChecks, &QCheckBox::toggled, this, [this](bool on) {
        // showUpdateState then rereads the controller, which is what puts the switch back to off
        // when there is no controller.
        if (UpdateController* controller = m_updater.controller())
            controller->setAutomaticallyChecksForUpdates(on);
        showUpdateState();
    });
    connect(m_checkNow, &QPushButton::clicked, this, [this] {
        if (UpdateController* controller = m_updater.controller())
            controller->checkForUpdates();
    });
    connect(&m_updater, &Updater::canCheckForUpdatesChanged, this, &GeneralSettingsTab::showUpdateState);
    // Connected only when a controller exists at build time; without one the last-check label is
    // refreshed only by the other calls to showUpdateState.
    if (UpdateController* controller = m_updater.controller())
        connect(controller, &UpdateController::lastUpdateCheckDateChanged, this, &GeneralSettingsTab::showUpdateState);
    // Fills the rows once at build time, before any signal arrives.
    showUpdateState();
    return group;
}

QWidget* GeneralSettingsTab::buildIndexGroup()
{
    auto* group = new QGroupBox(this);
    QFormLayout* form = formOf(group);
    auto* path = new QLabel(FontIndexStore::defaultURL(), group);
    path->setObjectName(QStringLiteral("indexPath"));
    path->setTextFormat(Qt::PlainText);
    path->setFont(Styles::monospaceFont(kFolderPathSize));
    path->setWordWrap(true);
    path->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_secondary.add(path);
    form->addRow(tr("Index"), path);
    return group;
}

void GeneralSettingsTab::showCounts()
{
    m_counts->setText(CountTexts::library(m_library));
}

void GeneralSettingsTab::showUpdateState()
{
    // Null only in a build without a feed URL, where none of the update rows exist.
    if (!m_automaticChecks)
        return;
    UpdateController* controller = m_updater.controller();
    const bool checks = controller && controller->automaticallyChecksForUpdates();
    // Keeps setChecked from re-entering the toggled handler, which would write the value just read
    // back to the controller.
    const QSignalBlocker blockChecks(m_automaticChecks);
    m_automaticChecks->setChecked(checks);
    // The button follows the Updater's own canCheckForUpdates, whether or not automatic checks are
    // on.
    m_checkNow->setEnabled(m_updater.canCheckForUpdates());
    // No controller, or a controller with no date, gives no value, and the label is hidden.
    const std::optional<QDateTime> last = controller ? controller->lastUpdateCheckDate() : std::nullopt;
    m_lastCheck->setVisible(last.has_value());
    if (last)
        m_lastCheck->setText(tr("Dernière vérification : %1")
                                 .arg(Localization::locale().toString(last->toLocalTime(), QLocale::ShortFormat)));
}

void GeneralSettingsTab::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        drawColours();
}

void GeneralSettingsTab::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The controller's settings are read whenever the tab comes on screen.
    showUpdateState();
}

// Only the secondary labels depend on the palette in this tab.
void GeneralSettingsTab::drawColours()
{
    m_secondary.recolour(palette());
}
