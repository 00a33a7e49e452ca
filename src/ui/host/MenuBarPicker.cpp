/*
 * A fixed-width picker with a search field, a scrolling list of family rows, and a footer holding
 * a status line and Open and Quit buttons. rebuild runs on typing and whenever the library's
 * families or the user's favourites or recents change; it chooses families through shownFamilies,
 * replaces every row and updates the status. Clicking a row starts applyToFront, which applies the
 * family's representative face with no host named, leaving the choice to the bridge. Its message
 * then goes into m_feedback, which takes over the status line from the host hint. Row names are
 * drawn in their own faces through a SampleRenderQueue that the picker owns.
 */
#include "ui/host/MenuBarPicker.h"

#include "app/LibraryState.h"
#include "app/UserLists.h"
#include "bridge/HostApps.h"
#include "bridge/HostBridge.h"
#include "bridge/HostBridgeApplyResult.h"
#include "platform/Text.h"
#include "render/SampleRenderQueue.h"
#include "ui/panes/QueuedSampleLabel.h"
#include "ui/widgets/Styles.h"
#include "ui/widgets/Symbols.h"

#include <QCoro/QCoroTask>

#include <QAbstractButton>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kPaddingH = 12;
constexpr int kHeaderPaddingV = 9;
constexpr int kPickerHeaderSpacing = 6;
constexpr int kEmptyPaddingV = 14;
constexpr int kFooterPaddingV = 8;
constexpr int kFooterSpacing = 4;
constexpr int kRowPaddingV = 5;
constexpr int kPickerRowSpacing = 8;
constexpr int kMinimumGap = 4;
constexpr int kPickerStarSize = 8;
constexpr int kMagnifierSize = 11;
constexpr qreal kSmallButtonPixelSize = 11;

// A hairline in the separator colour across the picker.
class Divider final : public QWidget {
public:
    explicit Divider(QWidget* parent)
        : QWidget(parent)
    {
        // One pixel tall; the width comes from the layout.
        setFixedHeight(1);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // Filled from the current palette at each paint, so it follows a palette change with no
        // extra code.
        painter.fillRect(rect(), Styles::separator(palette()));
    }
};

QWidget* pickerDivider(QWidget* parent)
{
    return new Divider(parent);
}

// Gives up if the bridge or the lists are already gone. After the await the lists are checked
// again, since they may have been destroyed meanwhile. The message is shown only if the picker
// still exists, but a successful apply is noted as used even when the picker has been destroyed.
QCoro::Task<> applyToFront(QPointer<HostBridge> bridge, QPointer<UserLists> lists, QPointer<MenuBarPicker> picker,
    FontRecord face, QString family, std::function<void(const QString&)> show)
{
    if (!bridge || !lists)
        co_return;
    // std::nullopt names no host, so the bridge decides where the face goes.
    const HostBridgeApplyResult result = co_await bridge->applyForUser(std::move(face), std::nullopt);
    if (!lists)
        co_return;
    if (picker)
        show(result.message());
    if (result.isApplied())
        lists->noteUsed(family);
}

} // namespace

// One family: its name in its own face, and a star when it is a favourite. The whole padded row is the
// button; it draws no bezel and no highlight.
class MenuBarPicker::Row final : public QAbstractButton {
public:
    Row(SampleRenderQueue& queue, const FontFamily& family, bool favorite, QWidget* parent)
        : QAbstractButton(parent)
        , m_family(family)
    {
        setObjectName(QStringLiteral("pickerRow"));
        setProperty("family", family.name);
        setAccessibleName(family.name);
        setCursor(Qt::PointingHandCursor);
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(kPaddingH, kRowPaddingV, kPaddingH, kRowPaddingV);
        layout->setSpacing(kPickerRowSpacing);
        m_name = new QueuedSampleLabel(queue, this);
        m_name->setObjectName(QStringLiteral("name"));
        m_name->setAttribute(Qt::WA_TransparentForMouseEvents);
        // The name's height is fixed at kNamePixelSize × 1.35, rounded up, so every row has the
        // same height whatever the face.
        m_name->setFixedHeight(static_cast<int>(std::ceil(kNamePixelSize * 1.35)));
        m_name->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        layout->addWidget(m_name, 1);
        layout->addSpacing(kMinimumGap);
        if (favorite) {
            auto* star = new QLabel(this);
            star->setObjectName(QStringLiteral("star"));
            star->setAttribute(Qt::WA_TransparentForMouseEvents);
            Symbols::setSymbol(star, QStringLiteral("star.fill"), kPickerStarSize, Styles::yellow());
            layout->addWidget(star, 0, Qt::AlignVCenter);
        }
        // The representative face supplies the file and the PostScript name. The text is the
        // family's own name, and the key is the same name that rebuildRows passes to
        // setVisibleItems.
        const FontRecord face = family.representative();
        QueuedSampleLabel::Content content;
        content.key = family.name;
        content.face = QueuedSampleLabel::locate(face);
        content.postScriptName = face.postScriptName;
        content.text = family.name;
        content.pixelSize = kNamePixelSize;
        m_name->setContent(content);
    }

    const FontFamily& family() const { return m_family; }
    QueuedSampleLabel* nameLabel() const { return m_name; }

protected:
    // Empty, so the button draws no bezel and no pressed or hover state; only its children paint.
    void paintEvent(QPaintEvent*) override { }

private:
    FontFamily m_family;
    QueuedSampleLabel* m_name;
};

QList<FontFamily> MenuBarPicker::shownFamilies(const QString& query, const QList<FontFamily>& families,
    const QSet<QString>& favorites, const QStringList& recents,
    const std::function<std::optional<FontFamily>(const QString&)>& lookup)
{
    QList<FontFamily> shown;
    // Not trimmed: a search of a space finds the names holding one.
    if (!query.isEmpty()) {
        const QString folded = Text::fold(query);
        for (const FontFamily& family : families) {
            // Both sides go through the same fold, so the match ignores whatever differences fold
            // removes.
            if (Text::fold(family.name).contains(folded)) {
                shown.append(family);
                if (shown.size() == kMaximumShown)
                    break;
            }
        }
        return shown;
    }
    // Without a query: favourites sorted with Text::plainLess, then recents in their own order,
    // with duplicates dropped.
    QStringList names(favorites.cbegin(), favorites.cend());
    std::sort(names.begin(), names.end(), Text::plainLess);
    // Example: favourites {"B", "A"} and recents ["A", "C"] give A, B, A, C; the second A is
    // skipped, leaving A, B, C if all three are still in the library.
    names += recents;
    QSet<QString> seen;
    for (const QString& name : std::as_const(names)) {
        // Duplicates are keyed by the NFC form, so one name stored in two normal forms shows once;
        // the lookup still gets the name as stored.
        const QString key = Text::nfc(name);
        if (seen.contains(key))
            continue;
        seen.insert(key);
        // A name that has left the library neither shows nor counts.
        if (std::optional<FontFamily> family = lookup(name)) {
            shown.append(std::move(*family));
            if (shown.size() == kMaximumShown)
                break;
        }
    }
    return shown;
}

MenuBarPicker::MenuBarPicker(
    LibraryState& library, UserLists& lists, HostBridge& bridge, FaceRenderer& renderer, QWidget* parent)
    : QWidget(parent)
    , m_library(library)
    , m_lists(lists)
    , m_bridge(bridge)
    , m_queue(std::make_unique<SampleRenderQueue>(renderer))
{
    setObjectName(QStringLiteral("menuBarPicker"));
    // The picker's width is fixed; rows and labels wrap or elide within it.
    setFixedWidth(kWidth);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* header = new QWidget(this);
    header->setObjectName(QStringLiteral("header"));
    auto* headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(kPaddingH, kHeaderPaddingV, kPaddingH, kHeaderPaddingV);
    headerLayout->setSpacing(kPickerHeaderSpacing);
    m_magnifier = new QLabel(header);
    m_magnifier->setObjectName(QStringLiteral("magnifier"));
    m_search = new QLineEdit(header);
    m_search->setObjectName(QStringLiteral("search"));
    m_search->setFrame(false);
    // No bezel and no field of its own: the text sits on the picker.
    QPalette plain = m_search->palette();
    plain.setColor(QPalette::Base, Qt::transparent);
    m_search->setPalette(plain);
    m_search->setPlaceholderText(tr("Chercher une police"));
    headerLayout->addWidget(m_magnifier, 0, Qt::AlignVCenter);
    headerLayout->addWidget(m_search, 1);
    layout->addWidget(header);
    layout->addWidget(pickerDivider(this));

    m_empty = new QLabel(this);
    m_empty->setObjectName(QStringLiteral("emptyLine"));
    m_empty->setTextFormat(Qt::PlainText);
    m_empty->setFont(Styles::font(Styles::kCaption));
    m_empty->setContentsMargins(kPaddingH, kEmptyPaddingV, kPaddingH, kEmptyPaddingV);
    layout->addWidget(m_empty);

    m_list = new QScrollArea(this);
    m_list->setObjectName(QStringLiteral("list"));
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setWidgetResizable(true);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_rowsHost = new QWidget(m_list);
    m_rowsLayout = new QVBoxLayout(m_rowsHost);
    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    m_rowsLayout->setSpacing(0);
    // A trailing stretch keeps the rows packed at the top; rebuildRows inserts each row before it.
    m_rowsLayout->addStretch(1);
    m_list->setWidget(m_rowsHost);
    layout->addWidget(m_list);
    layout->addWidget(pickerDivider(this));

    auto* footer = new QWidget(this);
    footer->setObjectName(QStringLiteral("footer"));
    auto* footerLayout = new QVBoxLayout(footer);
    footerLayout->setContentsMargins(kPaddingH, kFooterPaddingV, kPaddingH, kFooterPaddingV);
    footerLayout->setSpacing(kFooterSpacing);
    m_status = new QLabel(footer);
    m_status->setObjectName(QStringLiteral("status"));
    m_status->setTextFormat(Qt::PlainText);
    m_status->setWordWrap(true);
    m_status->setFont(Styles::font(Styles::kCaption2, QFont::Medium));
    // Cut after the third line.
    m_status->setMaximumHeight(QFontMetrics(m_status->font()).lineSpacing() * kStatusMaximumLines);
    footerLayout->addWidget(m_status);
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    m_open = new QPushButton(tr("Ouvrir Glyphora"), footer);
    m_open->setObjectName(QStringLiteral("openButton"));
    m_quit = new QPushButton(tr("Quitter"), footer);
    m_quit->setObjectName(QStringLiteral("quitButton"));
    for (QPushButton* button : { m_open, m_quit }) {
        button->setFont(Styles::font(kSmallButtonPixelSize));
        button->setAutoDefault(false);
    }
    buttons->addWidget(m_open);
    buttons->addStretch(1);
    buttons->addWidget(m_quit);
    footerLayout->addLayout(buttons);
    layout->addWidget(footer);

    connect(m_open, &QPushButton::clicked, this, &MenuBarPicker::openRequested);
    connect(m_quit, &QPushButton::clicked, this, &MenuBarPicker::quitRequested);
    // Return does nothing: the list follows the typing.
    connect(m_search, &QLineEdit::textChanged, this, &MenuBarPicker::rebuild);
    connect(&m_library, &LibraryState::familiesChanged, this, &MenuBarPicker::rebuild);
    connect(&m_lists, &UserLists::favoritesChanged, this, &MenuBarPicker::rebuild);
    connect(&m_lists, &UserLists::recentsChanged, this, &MenuBarPicker::rebuild);
    drawColours();
    rebuild();
}

// Defined here, where SampleRenderQueue's header is included, so the unique_ptr can delete the
// queue.
MenuBarPicker::~MenuBarPicker() = default;

QString MenuBarPicker::query() const
{
    return m_search->text();
}

QList<QAbstractButton*> MenuBarPicker::rows() const
{
    // Rows are handed out as their QAbstractButton base, since Row is private to the picker.
    QList<QAbstractButton*> result;
    for (Row* row : m_rows)
        result.append(row);
    return result;
}

void MenuBarPicker::rebuild()
{
    // Names are looked up in the library at each rebuild, so a family removed from it disappears
    // from the favourites and recents view.
    m_shown = shownFamilies(query(), m_library.families(), m_lists.favorites(), m_lists.recents(),
        [this](const QString& name) { return m_library.familyNamed(name); });
    rebuildRows();
    showStatus();
}

void MenuBarPicker::rebuildRows()
{
    // Every row is deleted and rebuilt on each change; each row's click connection and its
    // captured pointer go with it.
    for (Row* row : std::as_const(m_rows))
        delete row;
    m_rows.clear();
    QStringList keys;
    const QSet<QString> favorites = Text::nfcSet(m_lists.favorites());
    for (const FontFamily& family : std::as_const(m_shown)) {
        auto* row = new Row(*m_queue, family, favorites.contains(Text::nfc(family.name)), m_rowsHost);
        connect(row, &QAbstractButton::clicked, this, [this, row] { apply(row->family()); });
        // count() − 1 is the index of the trailing stretch, so each new row lands just above it,
        // in order.
        m_rowsLayout->insertWidget(m_rowsLayout->count() - 1, row);
        m_rows.append(row);
        keys.append(family.name);
    }
    // The queue learns which sample keys are on screen: the names of the rows just made.
    m_queue->setVisibleItems(keys);

    const bool empty = m_shown.isEmpty();
    // The empty text depends on whether a query is typed: no favourites or recents, or no match.
    m_empty->setText(query().isEmpty() ? tr("Aucun favori ni police récente.") : tr("Aucune police ne correspond."));
    m_empty->setVisible(empty);
    m_list->setVisible(!empty);
    if (!empty) {
        int height = 0;
        for (Row* row : std::as_const(m_rows))
            height += row->sizeHint().height();
        // The list is as tall as its rows up to kListMaximumHeight and scrolls beyond that.
        // Example: 30 rows of 26 px ask for 780 px and are cut to the cap.
        m_list->setFixedHeight(std::min(height, kListMaximumHeight));
    }
}

void MenuBarPicker::showStatus()
{
    const QPalette& colours = palette();
    // Once an apply has produced feedback, it is shown in place of the host hint.
    if (m_feedback) {
        m_status->setText(*m_feedback);
        Styles::setTextColour(m_status, Styles::secondaryLabel(colours));
        return;
    }
    if (const std::optional<HostApp> host = m_bridge.hosts().bestRunning())
        m_status->setText(tr("Cliquez pour appliquer dans %1.").arg(host->displayName()));
    else
        m_status->setText(tr("Aucune application compatible lancée."));
    Styles::setTextColour(m_status, Styles::secondaryLabel(colours));
}

void MenuBarPicker::apply(const FontFamily& family)
{
    // A family without faces has no representative face, so nothing is applied and the status is
    // left alone.
    if (family.faces.isEmpty())
        return;
    // Progress is shown at once, before the coroutine's await.
    m_feedback = tr("Application…");
    showStatus();
    applyToFront(QPointer<HostBridge>(&m_bridge), QPointer<UserLists>(&m_lists), QPointer<MenuBarPicker>(this),
        family.representative(), family.name, [this](const QString& message) {
            m_feedback = message;
            showStatus();
        });
}

void MenuBarPicker::drawColours()
{
    const QPalette& colours = palette();
    // The magnifier and the empty line take their colours from the palette, which is why a palette
    // change redoes them here.
    Symbols::setSymbol(m_magnifier, QStringLiteral("magnifyingglass"), kMagnifierSize, Styles::tertiaryLabel(colours));
    Styles::setTextColour(m_empty, Styles::secondaryLabel(colours));
}

void MenuBarPicker::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The host the footer names is read when the picker comes on screen, not followed.
    showStatus();
}

void MenuBarPicker::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // drawColours recolours the fixed parts, and showStatus recolours the status line.
    if (event->type() == QEvent::PaletteChange) {
        drawColours();
        showStatus();
    }
}
