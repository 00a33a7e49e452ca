/*
 * Keeps one sample-text value and remembers the user's own text apart from it. Typing reaches
 * setPreviewText through textEdited, while a preset or the custom item goes through applyPreset,
 * which first raises a one-shot flag. setPreviewText stores the value, echoes it into the line
 * edit and emits previewTextChanged; while the widget is visible it also calls followChange.
 * followChange either consumes that flag or writes the trimmed text to Settings and emits
 * customTextChanged. updateCustomItem relabels the menu's custom item from Settings, and it also
 * runs each time the menu opens.
 */
#include "ui/shell/PreviewTextField.h"

#include "platform/Settings.h"
#include "platform/Text.h"
#include "ui/widgets/HoverHelp.h"
#include "ui/widgets/Styles.h"
#include "ui/widgets/Symbols.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QTextBoundaryFinder>
#include <QToolButton>

namespace {

constexpr int kPresetSymbolSize = 14;

bool isSpaceOrTabChar(QChar c)
{
    // Tab is a control character, not a space separator, so it is tested on its own; line feeds
    // fall in neither category, which is why they survive trimming.
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

} // namespace

QList<PreviewTextField::Preset> PreviewTextField::presets()
{
    return {
        { QStringLiteral("Glyphora"), QStringLiteral("Glyphora") },
        { tr("Français"), QStringLiteral("Portez ce vieux whisky au juge blond qui fume") },
        { tr("Anglais"), QStringLiteral("The quick brown fox jumps over the lazy dog") },
        { tr("Chiffres"), QStringLiteral("0123456789 €$£¥ &@#% ½¼¾") },
        { tr("Accents"), QStringLiteral("àâäçéèêëîïôöùûüÿœÆ « » — …") },
    };
}

QString PreviewTextField::shortenedForMenu(const QString& text)
{
    // Counts graphemes, not QChars, so an accented letter built from two code points or a
    // surrogate pair counts once and is never cut in half.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int characters = 0;
    while (finder.toNextBoundary() != -1) {
        if (++characters == kMenuLabelLimit) {
            const qsizetype end = finder.position();
            // A text of exactly 26 graphemes ends at this boundary and comes back whole; one of 30
            // graphemes is cut after its 26th and gets the ellipsis.
            if (end < text.size())
                return text.left(end) + QChar(0x2026);
            break;
        }
    }
    return text;
}

QString PreviewTextField::trimSpacesAndTabs(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isSpaceOrTabChar(text.at(begin)))
        ++begin;
    // Example: a tab, a space, Bonjour, a space and a newline give Bonjour, a space and the
    // newline, because the newline stops the backward scan.
    while (end > begin && isSpaceOrTabChar(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

PreviewTextField::PreviewTextField(Settings& settings, QWidget* parent)
    : QWidget(parent)
    , m_settings(settings)
    , m_lineEdit(new QLineEdit(this))
    , m_presetButton(new QToolButton(this))
    , m_menu(new QMenu(this))
{
    setObjectName(QStringLiteral("PreviewTextField"));

    m_lineEdit->setPlaceholderText(tr("Texte d'aperçu"));
    m_lineEdit->setFrame(false);
    // textEdited fires only for user edits, not for setText, so echoing a value into the field
    // does not come back here.
    connect(m_lineEdit, &QLineEdit::textEdited, this, &PreviewTextField::setPreviewText);
    HoverHelp::attach(m_lineEdit, { "PreviewTextField", QT_TRANSLATE_NOOP("PreviewTextField", "Texte d'aperçu") },
        { "PreviewTextField",
            QT_TRANSLATE_NOOP("PreviewTextField",
                "Le texte affiché dans chaque police. Tapez le "
                "vôtre : Glyphora le garde.") });

    m_menu->setToolTipsVisible(true);
    m_presetButton->setMenu(m_menu);
    m_presetButton->setPopupMode(QToolButton::InstantPopup);
    m_presetButton->setAutoRaise(true);
    m_presetButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    drawSymbol();
    HoverHelp::attach(m_presetButton,
        { "PreviewTextField", QT_TRANSLATE_NOOP("PreviewTextField", "Textes prédéfinis") },
        { "PreviewTextField",
            QT_TRANSLATE_NOOP("PreviewTextField",
                "Glyphora, français, anglais, chiffres, accents ou "
                "votre texte personnalisé.") });
    // The remembered text may also change behind this field's back (another window, a reset).
    connect(m_menu, &QMenu::aboutToShow, this, &PreviewTextField::updateCustomItem);
    connect(this, &PreviewTextField::customTextChanged, this, &PreviewTextField::updateCustomItem);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(m_lineEdit, 1, Qt::AlignVCenter);
    layout->addWidget(m_presetButton, 0, Qt::AlignVCenter);

    // Last, because buildMenu creates m_customItem, which updateCustomItem dereferences.
    buildMenu();
}

void PreviewTextField::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        drawSymbol();
}

void PreviewTextField::drawSymbol()
{
    // In the label colour, so it stays visible in the dark palette too.
    Symbols::setSymbol(
        m_presetButton, QStringLiteral("text.badge.plus"), kPresetSymbolSize, Styles::primaryLabel(palette()));
}

void PreviewTextField::setPreviewText(const QString& text)
{
    // A text that Text::canonicallyEqual matches to the current value is dropped: no signal and no
    // remembering.
    if (Text::canonicallyEqual(text, m_previewText))
        return;
    m_previewText = text;
    // Only a differing text is set, so echoing what the user just typed leaves the cursor where it
    // is.
    if (m_lineEdit->text() != text)
        m_lineEdit->setText(text);
    emit previewTextChanged(text);
    if (isVisible())
        followChange(text);
}

void PreviewTextField::applyPreset(const QString& text)
{
    // Checked here too: setPreviewText would return early for the same text, and the flag raised
    // below would then stay set and swallow the next typed change.
    if (Text::canonicallyEqual(text, m_previewText))
        return;
    m_applyingPreset = true;
    setPreviewText(text);
}

QString PreviewTextField::customText() const
{
    return m_settings.string(QLatin1String(kCustomTextKey)).value_or(QString());
}

void PreviewTextField::followChange(const QString& text)
{
    if (m_applyingPreset) {
        m_applyingPreset = false;
        return;
    }
    const QString trimmed = trimSpacesAndTabs(text);
    // Blank text and the text already stored write nothing and emit nothing.
    if (trimmed.isEmpty() || trimmed == customText())
        return;
    m_settings.setValue(QLatin1String(kCustomTextKey), trimmed);
    emit customTextChanged(trimmed);
}

void PreviewTextField::buildMenu()
{
    for (const Preset& preset : presets()) {
        const QString text = preset.text;
        m_menu->addAction(preset.label, this, [this, text] { applyPreset(text); });
    }
    // Reads the setting when chosen, not when built, so it brings back the latest remembered text.
    m_customItem = m_menu->addAction(QString(), this, [this] {
        const QString custom = customText();
        if (!custom.isEmpty())
            applyPreset(custom);
    });
    m_menu->addSeparator();
    // Picks the empty value; followChange never remembers it, since its trimmed form is empty.
    QAction* fontName = m_menu->addAction(tr("Nom de la police"), this, [this] { applyPreset(QString()); });
    fontName->setToolTip(tr("Affiche le nom de chaque police dans sa propre typographie"));
    updateCustomItem();
}

void PreviewTextField::updateCustomItem()
{
    const QString custom = customText();
    if (custom.isEmpty()) {
        m_customItem->setText(tr("Personnalisé"));
        m_customItem->setToolTip(tr("Tapez votre texte dans le champ : Glyphora le garde ici."));
        m_customItem->setEnabled(false);
    } else {
        m_customItem->setText(tr("Personnalisé : %1").arg(shortenedForMenu(custom)));
        m_customItem->setToolTip(QString());
        m_customItem->setEnabled(true);
    }
}
