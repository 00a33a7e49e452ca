/*
 * Shows one Google Fonts family in a scrolling column: a specimen, then four sections (identity,
 * weights, install state, licence), each after a divider. source() builds one from the catalogue
 * entry at a given index. refresh() re-renders the specimen at the current preview text and size,
 * and shows only the install widgets and buttons that fit the family's state. That state comes
 * from GoogleFontCard's own action rule, so card and inspector offer the same things. refresh runs
 * on changes to library families, preview text or size, installed, inactive or progress state, and
 * when the preview store adds this family's descriptor. The preview is requested once, at the
 * first non-spontaneous show, and again on each retryDue after that.
 */
#include "ui/google/GoogleInspector.h"

#include "app/Browsing.h"
#include "app/GoogleFontsState.h"
#include "app/LibraryState.h"
#include "google/GoogleFontsCatalog.h"
#include "google/GooglePreviewStore.h"
#include "google/GoogleSample.h"
#include "platform/Text.h"
#include "render/SampleRenderQueue.h"
#include "ui/google/GoogleFontCard.h"
#include "ui/google/GooglePreviewLabel.h"
#include "ui/inspector/Field.h"
#include "ui/inspector/Section2.h"
#include "ui/widgets/ActivationToggle.h"
#include "ui/widgets/HoverHelp.h"
#include "ui/widgets/InstallProgressBar.h"
#include "ui/widgets/LinkButton.h"
#include "ui/widgets/ProminentButton.h"
#include "ui/widgets/ScrollingColumn.h"
#include "ui/widgets/Styles.h"
#include "ui/widgets/Symbols.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

constexpr auto kGoogleInspectorContext = "GoogleInspector";
constexpr qreal kInspectorNameSize = 10;
constexpr qreal kWeightsSize = 10.5;
constexpr qreal kSmallButtonTextSize = 11;
constexpr int kSmallButtonHeight = 22;
constexpr int kInspectorStatusSymbolSize = 12;
// The smallest scale the specimen may shrink to once the real font is there.
constexpr double kMinimumScale = 0.4;

void tint(QWidget* widget, const QColor& colour)
{
    Styles::setTextColour(widget, colour);
}

// A fixed height and a fixed size policy keep each button at its own width instead of stretching
// across the column.
QPushButton* smallButton(const QString& text, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setFont(Styles::font(kSmallButtonTextSize));
    button->setFixedHeight(kSmallButtonHeight);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return button;
}

// The "divider" object name lets drawColours find these lines among the column's direct children
// to colour them.
QFrame* namedDivider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setObjectName(QStringLiteral("divider"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setFixedHeight(1);
    return line;
}

} // namespace

// Sets a floor of 20: a preview size of 12 gives 20, and 48 stays 48.
double GoogleInspector::sampleSize(double previewSize)
{
    return std::max(previewSize, 20.0);
}

// Labels are kept as context and source pairs marked with QT_TRANSLATE_NOOP, so they are
// translated later. The value for a variable font goes through tr straight away.
QList<GoogleInspector::Row> GoogleInspector::identityRows(const GoogleFontFamily& family)
{
    QList<Row> rows;
    rows.append({ { kGoogleInspectorContext, QT_TRANSLATE_NOOP("GoogleInspector", "Famille") }, family.shownName() });
    rows.append(
        { { kGoogleInspectorContext, QT_TRANSLATE_NOOP("GoogleInspector", "Catégorie") }, family.categoryLabel() });
    // The designer row appears only when there are designers; ["A", "B"] reads "A, B". The styles
    // row counts variants, so 18 variants read "18".
    if (!family.designers.isEmpty())
        rows.append({ { kGoogleInspectorContext, QT_TRANSLATE_NOOP("GoogleInspector", "Dessinée par") },
            family.designers.join(QStringLiteral(", ")) });
    rows.append({ { kGoogleInspectorContext, QT_TRANSLATE_NOOP("GoogleInspector", "Ajoutée le") }, family.dateAdded });
    rows.append({ { kGoogleInspectorContext, QT_TRANSLATE_NOOP("GoogleInspector", "Styles") },
        QString::number(family.variants.size()) });
    if (family.isVariable)
        rows.append(
            { { kGoogleInspectorContext, QT_TRANSLATE_NOOP("GoogleInspector", "Type") }, tr("Police variable") });
    return rows;
}

// A variant ending in "i" is shown as italic with the "i" dropped, so "700i" becomes "700
// italique". Any other variant is shown as it stands.
QStringList GoogleInspector::weights(const GoogleFontFamily& family)
{
    QStringList result;
    for (const QString& variant : family.variants) {
        if (variant.endsWith(QLatin1Char('i')))
            result.append(tr("%1 italique").arg(variant.chopped(1)));
        else
            result.append(variant);
    }
    return result;
}

// For example, ["400", "400i"] reads "400 · 400 italique".
QString GoogleInspector::weightsLine(const GoogleFontFamily& family)
{
    return weights(family).join(QStringLiteral(" · "));
}

InspectorView::GoogleSource GoogleInspector::source(const GoogleParts& parts, FaceRenderer& renderer)
{
    InspectorView::GoogleSource google;
    // The state is captured by reference and the catalogue is read at each call, so the names
    // follow the catalogue as it is at that moment, in the order the inspector lambda indexes.
    google.familyNames = [&catalogue = parts.google] {
        QStringList names;
        names.reserve(catalogue.googleCatalog().size());
        for (const GoogleFontFamily& family : catalogue.googleCatalog())
            names.append(family.family);
        return names;
    };
    google.inspector = [parts, &renderer](qsizetype index, QWidget* parent) -> QWidget* {
        const QList<GoogleFontFamily>& catalog = parts.google.googleCatalog();
        // An index outside the current catalogue gives no inspector rather than reading out of
        // range.
        if (index < 0 || index >= catalog.size())
            return nullptr;
        return new GoogleInspector(parts, renderer, catalog.at(index), parent);
    };
    return google;
}

// m_key is the NFC form of the name. It is compared with the keys the preview store emits and used
// to look up the descriptor and the install progress. The queue is parented to this inspector. The
// column is created without a parent until setWidget takes it.
GoogleInspector::GoogleInspector(
    const GoogleParts& parts, FaceRenderer& renderer, const GoogleFontFamily& family, QWidget* parent)
    : QScrollArea(parent)
    , m_parts(parts)
    , m_family(family)
    , m_key(Text::nfc(family.family))
    , m_queue(new SampleRenderQueue(renderer, nullptr, this))
    , m_column(new QWidget)
    , m_layout(new QVBoxLayout(m_column))
{
    setObjectName(QStringLiteral("GoogleInspector"));
    ScrollingColumn::setUp(this);
    m_column->setObjectName(QStringLiteral("GoogleInspectorColumn"));
    m_layout->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    m_layout->setSpacing(kSpacing);

    m_layout->addWidget(makeSpecimen(m_column));
    // Each section comes after its own divider, so the specimen sits above the first one.
    // m_sections keeps the build order for sectionTitles.
    for (Section2* section :
        { makeIdentity(m_column), makeWeights(m_column), makeInstall(m_column), makeLicense(m_column) }) {
        m_layout->addWidget(namedDivider(m_column));
        m_layout->addWidget(section);
        m_sections.append(section);
    }
    m_layout->addStretch(1);
    setWidget(m_column);
    // This runs once makeLicense has created m_license, which drawColours checks before drawing.
    drawColours();

    connect(&m_parts.library, &LibraryState::familiesChanged, this, &GoogleInspector::refresh);
    for (auto changed : { &Browsing::previewTextChanged, &Browsing::previewSizeChanged })
        connect(&m_parts.browsing, changed, this, &GoogleInspector::refresh);
    for (auto changed : { &GoogleFontsState::googleInstalledFamiliesChanged,
             &GoogleFontsState::googleInactiveFamiliesChanged, &GoogleFontsState::googleInstallProgressChanged })
        connect(&m_parts.google, changed, this, &GoogleInspector::refresh);
    // Only this family's descriptor triggers a refresh; refresh then hands its font to the
    // specimen.
    connect(&m_parts.google.googlePreviews(), &GooglePreviewStore::descriptorAdded, this, [this](const QString& key) {
        if (key == m_key)
            refresh();
    });
    connect(&m_parts.google.googlePreviews(), &GooglePreviewStore::retryDue, this, [this](const QString& key) {
        // A retry is honoured only once showEvent has made the first request.
        if (m_requested && key == m_key)
            m_parts.google.googlePreviews().request(m_family);
    });
    // The first refresh sets the specimen and the visible state widgets before the column is ever
    // shown.
    refresh();
}

GoogleInspector::~GoogleInspector() = default;

QWidget* GoogleInspector::makeSpecimen(QWidget* parent)
{
    auto* specimen = new QWidget(parent);
    specimen->setObjectName(QStringLiteral("specimen"));
    auto* layout = new QVBoxLayout(specimen);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kSpecimenSpacing);
    m_specimen = new GooglePreviewLabel(*m_queue, specimen);
    m_specimen->setObjectName(QStringLiteral("specimenSample"));
    // Following the sample height lets the label's height track the preview size; its vertical
    // policy is fixed.
    m_specimen->setFollowsSampleHeight(true);
    m_specimen->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_name = ScrollingColumn::wrappedLabel(m_family.shownName(), Styles::font(kInspectorNameSize), specimen);
    m_name->setObjectName(QStringLiteral("name"));
    layout->addWidget(m_specimen);
    layout->addWidget(m_name);
    return specimen;
}

Section2* GoogleInspector::makeIdentity(QWidget* parent)
{
    auto* section = new Section2({ kGoogleInspectorContext, QT_TRANSLATE_NOOP("GoogleInspector", "Identité") }, parent);
    section->setObjectName(QStringLiteral("identity"));
    for (const Row& row : identityRows(m_family)) {
        auto* field = new Field(row.label, row.value, false, false, section);
        m_fields.append(field);
        section->addWidget(field);
    }
    return section;
}

Section2* GoogleInspector::makeWeights(QWidget* parent)
{
    auto* section = new Section2(
        { kGoogleInspectorContext, QT_TRANSLATE_NOOP("GoogleInspector", "Graisses disponibles") }, parent);
    section->setObjectName(QStringLiteral("weights"));
    m_weights = ScrollingColumn::wrappedLabel(weightsLine(m_family), Styles::font(kWeightsSize), section);
    m_weights->setObjectName(QStringLiteral("weightsLine"));
    section->addWidget(m_weights);
    return section;
}

// Every state widget and button is built here. refresh then shows only those that match the card's
// action for this family.
Section2* GoogleInspector::makeInstall(QWidget* parent)
{
    auto* section
        = new Section2({ kGoogleInspectorContext, QT_TRANSLATE_NOOP("GoogleInspector", "Sur cet ordinateur") }, parent);
    section->setObjectName(QStringLiteral("onThisComputer"));

    // A status: its symbol before its text, in one widget so that hover help covers both.
    const auto status = [section](const char* objectName, const QString& text, QLabel*& mark, QLabel*& label) {
        auto* holder = new QWidget(section);
        holder->setObjectName(QLatin1String(objectName));
        auto* row = new QHBoxLayout(holder);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(4);
        mark = new QLabel(holder);
        label = ScrollingColumn::wrappedLabel(text, Styles::font(Styles::kCaption), holder);
        row->addWidget(mark);
        row->addWidget(label, 1);
        section->addWidget(holder);
        return holder;
    };
    // The lambda writes the mark and the text through references into the members that drawColours
    // and refresh use.
    m_installed = status("installedLabel", tr("Installée par Glyphora"), m_installedMark, m_installedText);
    m_inactive = status("inactiveLabel", ActivationToggle::label(LibraryState::ActivationState::inactive),
        m_inactiveMark, m_inactiveText);
    // The family card's state for a family the library already holds, in its words: installing it would
    // make a duplicate, so the way offered is to see it in the library.
    m_inLibrary = status("inLibraryLabel", QCoreApplication::translate("GoogleFontCard", "Déjà sur cet ordinateur"),
        m_inLibraryMark, m_inLibraryText);
    HoverHelp::attach(m_inLibrary, { "GoogleFontCard", QT_TRANSLATE_NOOP("GoogleFontCard", "Déjà sur cet ordinateur") },
        { "GoogleFontCard",
            QT_TRANSLATE_NOOP("GoogleFontCard",
                "Cette famille existe déjà dans votre bibliothèque : l'installer créerait un doublon.") });

    m_installing = new QWidget(section);
    m_installing->setObjectName(QStringLiteral("installingProgress"));
    auto* installingLayout = new QHBoxLayout(m_installing);
    installingLayout->setContentsMargins(0, 0, 0, 0);
    installingLayout->setSpacing(6);
    m_progress = new InstallProgressBar(m_installing);
    m_progress->setObjectName(QStringLiteral("installProgress"));
    m_progress->setMaximumWidth(GoogleFontCard::kProgressWidth);
    m_progressText = ScrollingColumn::wrappedLabel(QCoreApplication::translate("GoogleFontCard", "Installation…"),
        Styles::font(Styles::kCaption2, QFont::Medium), m_installing);
    installingLayout->addWidget(m_progress, 1);
    installingLayout->addWidget(m_progressText);
    section->addWidget(m_installing);

    m_reveal = smallButton(tr("Voir dans la bibliothèque"), section);
    m_reveal->setObjectName(QStringLiteral("revealButton"));
    // The family is looked up in the library by name when the button is clicked; if the library no
    // longer holds it, nothing happens.
    connect(m_reveal, &QPushButton::clicked, this, [this] {
        if (std::optional<FontFamily> library = m_parts.library.familyNamed(m_family.family))
            m_parts.browsing.reveal(*library);
    });
    section->addWidget(m_reveal);

    // The card's buttons beside an inactive family's state. The folder is offered in the face inspector's words,
    // which fit the column at its narrowest; the menu's would widen it.
    m_remove = smallButton(QCoreApplication::translate("GoogleFontCard", "Retirer"), section);
    m_remove->setObjectName(QStringLiteral("removeButton"));
    section->addWidget(m_remove);
    m_folder
        = new LinkButton(QCoreApplication::translate("InspectorContent", "Afficher dans le gestionnaire de fichiers"),
            QStringLiteral("folder"), Styles::kCaption, section);
    m_folder->setObjectName(QStringLiteral("folderButton"));
    section->addWidget(m_folder);
    // Before C++20 a lambda cannot capture a structured binding, hence the init-capture that
    // copies command.
    for (const auto& [button, command] : stateCommands()) {
        connect(button, &QAbstractButton::clicked, this,
            [this, command = command] { GoogleFontCard::run(command, m_parts, m_family); });
    }

    m_install = new ProminentButton(tr("Installer"), section);
    m_install->setObjectName(QStringLiteral("installButton"));
    connect(m_install, &QAbstractButton::clicked, this, [this] { m_parts.google.installGoogleFamily(m_family); });
    section->addWidget(m_install);
    m_cancel = smallButton(tr("Annuler l'installation"), section);
    m_cancel->setObjectName(QStringLiteral("cancelInstallButton"));
    connect(m_cancel, &QPushButton::clicked, this, [this] { m_parts.google.cancelGoogleInstall(m_family.family); });
    section->addWidget(m_cancel);
    m_installNote
        = ScrollingColumn::wrappedLabel(tr("Le fichier et sa licence sont copiés dans votre bibliothèque Glyphora."),
            Styles::font(Styles::kCaption2, QFont::Medium), section);
    m_installNote->setObjectName(QStringLiteral("installNote"));
    section->addWidget(m_installNote);
    return section;
}

// The page button is added only when a specimen URL exists for the name. The lambda holds its own
// copy of the address.
Section2* GoogleInspector::makeLicense(QWidget* parent)
{
    auto* section = new Section2({ kGoogleInspectorContext, QT_TRANSLATE_NOOP("GoogleInspector", "Licence") }, parent);
    section->setObjectName(QStringLiteral("license"));
    m_license = ScrollingColumn::wrappedLabel(
        tr("Licence libre (SIL Open Font License, Apache ou Ubuntu Font License) : usage "
           "commercial autorisé, y compris pour un client."),
        Styles::font(Styles::kCaption2, QFont::Medium), section);
    m_license->setObjectName(QStringLiteral("licenseText"));
    section->addWidget(m_license);
    if (const std::optional<QUrl> page = GoogleFontsCatalog::specimenURL(m_family.family)) {
        m_page = smallButton(tr("Ouvrir la page Google Fonts"), section);
        m_page->setObjectName(QStringLiteral("pageButton"));
        const QUrl address = *page;
        connect(m_page, &QPushButton::clicked, this, [this, address] { m_parts.openWebPage(address); });
        section->addWidget(m_page);
    }
    return section;
}

// makeInstall, which connects the clicks, and refresh, which sets the visibility, both use this
// one list, so the two cannot pair different buttons and commands.
QList<std::pair<QAbstractButton*, GoogleFontCard::MenuCommand>> GoogleInspector::stateCommands() const
{
    return { { m_remove, GoogleFontCard::MenuCommand::remove },
        { m_folder, GoogleFontCard::MenuCommand::revealFolder } };
}

// The titles come out in build order: identity, weights, install, licence.
QStringList GoogleInspector::sectionTitles() const
{
    QStringList titles;
    for (Section2* section : m_sections)
        titles.append(section->title());
    return titles;
}

void GoogleInspector::showEvent(QShowEvent* event)
{
    QScrollArea::showEvent(event);
    // Asked once, when the specimen first shows; the cards ask for the families they show.
    if (!m_requested && !event->spontaneous()) {
        m_requested = true;
        m_parts.google.googlePreviews().request(m_family);
    }
}

void GoogleInspector::changeEvent(QEvent* event)
{
    QScrollArea::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        drawColours();
}

void GoogleInspector::drawColours()
{
    if (!m_license)
        return; // a palette change while the view is being built
    tint(m_name, Styles::secondaryLabel(palette()));
    tint(m_weights, Styles::secondaryLabel(palette()));
    // The installed text takes a green adjusted to be readable on the palette; its mark uses green
    // as it is.
    tint(m_installedText, Styles::readable(Styles::green(), palette()));
    Symbols::setSymbol(
        m_installedMark, QStringLiteral("checkmark.circle.fill"), kInspectorStatusSymbolSize, Styles::green());
    tint(m_installNote, Styles::secondaryLabel(palette()));
    tint(m_inactiveText, Styles::secondaryLabel(palette()));
    Symbols::setSymbol(
        m_inactiveMark, QStringLiteral("circle"), kInspectorStatusSymbolSize, Styles::secondaryLabel(palette()));
    tint(m_inLibraryText, Styles::secondaryLabel(palette()));
    Symbols::setSymbol(m_inLibraryMark, QStringLiteral("checkmark.circle"), kInspectorStatusSymbolSize,
        Styles::secondaryLabel(palette()));
    tint(m_progressText, Styles::secondaryLabel(palette()));
    tint(m_license, Styles::secondaryLabel(palette()));
    // Only direct children of the column named "divider" are found, which are the lines added
    // between sections.
    for (QFrame* line : m_column->findChildren<QFrame*>(QStringLiteral("divider"), Qt::FindDirectChildrenOnly))
        tint(line, Styles::separator(palette()));
}

void GoogleInspector::refresh()
{
    // A preview size below 20 is raised to 20 by sampleSize.
    const double size = sampleSize(m_parts.browsing.previewSize());
    GooglePreviewLabel::Content content;
    content.key = m_key;
    content.text = GoogleSample::text(m_parts.browsing.previewText(), m_family);
    content.pixelSize = size;
    content.maxLines = kSampleLines;
    // Until the store has this family's descriptor, neither the font nor the minimum scale is set
    // in the content.
    if (const std::optional<MemoryFont> font = m_parts.google.googlePreviews().descriptor(m_key)) {
        // Shrinks down to 0.4 of the size, words whole, rather than losing lines or cutting a word.
        content.minScale = kMinimumScale;
        content.font = *font;
    }
    m_specimen->setContent(content);

    // The card's rule: its states in its order, so that the card and the inspector never offer different
    // things for one family.
    using Action = GoogleFontCard::Action;
    const Action action = GoogleFontCard::action(m_parts.google, m_parts.library, m_family);
    m_installing->setVisible(action == Action::installing);
    if (action == Action::installing)
        m_progress->setFraction(m_parts.google.googleInstallProgress().value(m_key));
    m_installed->setVisible(action == Action::installed);
    m_inactive->setVisible(action == Action::inactive);
    m_inLibrary->setVisible(action == Action::inLibrary);
    // Whether to offer reveal depends on the library as well as the action, so it has its own
    // rule.
    m_reveal->setVisible(GoogleFontCard::offersReveal(action, m_parts.library, m_family));
    for (const auto& [button, command] : stateCommands())
        GoogleFontCard::followBesideState(button, command, action, m_parts.google, m_family);
    m_install->setVisible(action == Action::install);
    m_installNote->setVisible(action == Action::install);
    // While the family installs, it can be stopped from here as from its card.
    m_cancel->setVisible(action == Action::installing);
}
