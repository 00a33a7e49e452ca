#pragma once

#include <QList>
#include <QString>
#include <QWidget>

class QAction;
class QLineEdit;
class QMenu;
class QToolButton;
class Settings;

// The sample-text field of the main toolbar with its menu of preset texts. It edits one text value,
// the sample every font is drawn with: setPreviewText() follows the value, previewTextChanged() reports
// a new one (typed or picked), and the owner binds both ends to the application state.
//
// The user's own text is remembered apart, in the user default "customPreviewText", so it can be
// brought back after a preset replaced it: every change of the value that did not come from a preset
// remembers the value trimmed of spaces and tabs, unless that leaves nothing. Only changes seen while
// the field is on screen count, so the value found when it is first shown is not remembered.
class PreviewTextField : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString previewText READ previewText WRITE setPreviewText NOTIFY previewTextChanged)
    Q_PROPERTY(QString customText READ customText NOTIFY customTextChanged)

public:
    struct Preset {
        QString label;
        QString text;
    };

    static constexpr auto kCustomTextKey = "customPreviewText";
    // Longer remembered texts are shortened to this many characters and "…" in the menu.
    static constexpr int kMenuLabelLimit = 26;

    // The fixed presets, in menu order ("Glyphora" to "Accents"); labels translated except "Glyphora".
    static QList<Preset> presets();
    // The remembered text as its menu item shows it: at most kMenuLabelLimit user-perceived
    // characters, followed by "…" when it was longer.
    static QString shortenedForMenu(const QString& text);
    // Spaces and tabs removed at both ends; line breaks are kept.
    static QString trimSpacesAndTabs(const QString& text);

    explicit PreviewTextField(Settings& settings, QWidget* parent = nullptr);

    QString previewText() const { return m_previewText; }
    // The bound value changed (typing, a preset, or the application state). Emits only on a real change.
    void setPreviewText(const QString& text);
    // Writes a preset's text into the value, unless the value already holds it.
    void applyPreset(const QString& text);

    // The remembered text; empty until the user first types a non-blank text.
    QString customText() const;

    QLineEdit* lineEdit() const { return m_lineEdit; }
    QToolButton* presetButton() const { return m_presetButton; }
    QMenu* presetMenu() const { return m_menu; }
    // Menu item 6: the remembered text, or the disabled "Personnalisé" while there is none.
    QAction* customItem() const { return m_customItem; }

signals:
    void previewTextChanged(const QString& text);
    void customTextChanged(const QString& text);

protected:
    void changeEvent(QEvent* event) override;

private:
    void drawSymbol();
    void followChange(const QString& text);
    void buildMenu();
    void updateCustomItem();

    Settings& m_settings;
    QString m_previewText;
    bool m_applyingPreset = false;
    QLineEdit* m_lineEdit;
    QToolButton* m_presetButton;
    QMenu* m_menu;
    QAction* m_customItem = nullptr;
};
