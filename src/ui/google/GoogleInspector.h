#pragma once

#include "google/GoogleFontFamily.h"
#include "ui/google/GoogleFontCard.h"
#include "ui/google/GoogleParts.h"
#include "ui/inspector/InspectorView.h"
#include "ui/widgets/TextKey.h"

#include <QScrollArea>
#include <QString>
#include <QStringList>

#include <utility>

class FaceRenderer;
class Field;
class GooglePreviewLabel;
class LinkButton;
class ProminentButton;
class QAbstractButton;
class QLabel;
class InstallProgressBar;
class QPushButton;
class QVBoxLayout;
class SampleRenderQueue;
class Section2;

// What the inspector column shows for a Google Fonts family: a specimen in the family's preview font,
// its identity, its styles, whether it is installed here (with the matching actions) and its licence with
// a link to its page on the Google Fonts site. It keeps no state: it follows the preview font, the sample
// text and size, the installed set and the library.
class GoogleInspector : public QScrollArea {
    Q_OBJECT

public:
    static constexpr int kPadding = 16;
    static constexpr int kSpacing = 18;
    static constexpr int kSpecimenSpacing = 6;
    static constexpr int kSampleLines = 3;

    struct Row {
        TextKey label;
        QString value;
    };

    // The specimen's size: the preview size, never under 20.
    static double sampleSize(double previewSize);
    // The "Identité" rows, in order.
    static QList<Row> identityRows(const GoogleFontFamily& family);
    // Each variant as read: an italic ("700i") becomes "700 italique".
    static QStringList weights(const GoogleFontFamily& family);
    // The weights joined by " · ".
    static QString weightsLine(const GoogleFontFamily& family);
    // The column's source of Google family inspectors: GoogleFontsState's catalogue and an inspector of its entry.
    static InspectorView::GoogleSource source(const GoogleParts& parts, FaceRenderer& renderer);

    GoogleInspector(
        const GoogleParts& parts, FaceRenderer& renderer, const GoogleFontFamily& family, QWidget* parent = nullptr);
    ~GoogleInspector() override;

    const GoogleFontFamily& family() const { return m_family; }
    GooglePreviewLabel* specimen() const { return m_specimen; }
    QLabel* nameLabel() const { return m_name; }
    QList<Field*> identityFields() const { return m_fields; }
    QLabel* weightsLabel() const { return m_weights; }
    QWidget* installedLabel() const { return m_installed; }
    QWidget* inactiveLabel() const { return m_inactive; }
    QWidget* inLibraryLabel() const { return m_inLibrary; }
    QWidget* installingProgress() const { return m_installing; }
    QPushButton* revealButton() const { return m_reveal; }
    // Beside "Inactive": the menu's "Retirer" and its install folder.
    QPushButton* removeButton() const { return m_remove; }
    LinkButton* folderButton() const { return m_folder; }
    ProminentButton* installButton() const { return m_install; }
    // "Annuler l'installation", in place of "Installer" while the family installs.
    QPushButton* cancelButton() const { return m_cancel; }
    QLabel* installNote() const { return m_installNote; }
    // Null when the family's page has no valid address.
    QPushButton* pageButton() const { return m_page; }
    // The sections' titles, in order.
    QStringList sectionTitles() const;

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QWidget* makeSpecimen(QWidget* parent);
    Section2* makeIdentity(QWidget* parent);
    Section2* makeWeights(QWidget* parent);
    Section2* makeInstall(QWidget* parent);
    Section2* makeLicense(QWidget* parent);
    void refresh();
    void drawColours();
    // The buttons beside the state with the family menu's commands they run.
    QList<std::pair<QAbstractButton*, GoogleFontCard::MenuCommand>> stateCommands() const;

    const GoogleParts m_parts;
    GoogleFontFamily m_family;
    QString m_key;
    SampleRenderQueue* m_queue;
    bool m_requested = false;

    QWidget* m_column;
    QVBoxLayout* m_layout;
    QList<Section2*> m_sections;
    GooglePreviewLabel* m_specimen = nullptr;
    QLabel* m_name = nullptr;
    QList<Field*> m_fields;
    QLabel* m_weights = nullptr;
    QWidget* m_installed = nullptr;
    QLabel* m_installedMark = nullptr;
    QLabel* m_installedText = nullptr;
    QWidget* m_inactive = nullptr;
    QLabel* m_inactiveMark = nullptr;
    QLabel* m_inactiveText = nullptr;
    QWidget* m_inLibrary = nullptr;
    QLabel* m_inLibraryMark = nullptr;
    QLabel* m_inLibraryText = nullptr;
    QWidget* m_installing = nullptr;
    InstallProgressBar* m_progress = nullptr;
    QLabel* m_progressText = nullptr;
    QPushButton* m_reveal = nullptr;
    QPushButton* m_remove = nullptr;
    LinkButton* m_folder = nullptr;
    ProminentButton* m_install = nullptr;
    QPushButton* m_cancel = nullptr;
    QLabel* m_installNote = nullptr;
    QLabel* m_license = nullptr;
    QPushButton* m_page = nullptr;
};
