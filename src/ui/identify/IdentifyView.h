#pragma once

#include "app/IdentifySession.h"

#include <QDialog>

#include <functional>
#include <memory>

class FaceRenderer;
class GoogleFontsState;
class IdentifyResultsPanel;
class MiniSwitch;
class QLabel;
class QMimeData;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QUrl;
class QVBoxLayout;

// The identify sheet: an image comes in (a drop, the clipboard, a chosen file, or an image dropped on the
// main window), and the fonts that draw its word most alike come back. Three states: the drop zone with
// the choice of comparing with Google Fonts too, the comparison under way, the results. A thin view over
// an IdentifySession, made afresh at each opening, and of the Google families ready for the comparison.
class IdentifyView : public QDialog {
    Q_OBJECT
    Q_PROPERTY(bool isTargeted READ isTargeted NOTIFY isTargetedChanged)

public:
    static constexpr int kWidth = 640;
    static constexpr int kHeight = 620;

    // The sheet keeps the session for as long as it lives. openWebPage opens a result's page.
    IdentifyView(std::unique_ptr<IdentifySession> session, GoogleFontsState& google,
        std::function<void(const QUrl&)> openWebPage, FaceRenderer& renderer, QWidget* parent = nullptr);
    ~IdentifyView() override;

    IdentifySession& session() const { return *m_session; }
    IdentifyResultsPanel* resultsPanel() const { return m_results; }
    QStackedWidget* content() const { return m_content; }
    bool isTargeted() const { return m_isTargeted; }

    // "Coller": the clipboard's file address or image (IdentifySession::paste).
    void pasteFromClipboard();
    // "Choisir un fichier…": one image file, through the file chooser.
    void openFile();
    // A drop: its first address when that names a local file, read as an image off the main thread, else
    // the image the drop carries. Anything else is ignored.
    void load(const QMimeData* mimeData);

    // Images the file chooser offers: every format the image readers know.
    static QString imageFileFilter();

signals:
    void isTargetedChanged();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    QWidget* buildHeader();
    QWidget* buildDropZone();
    QWidget* buildWorkingView();
    void updateContent();
    void updateDropZone();
    void updateError();
    void updateScopeBox();
    void updateWorking();
    void setTargeted(bool targeted);
    void analyzeFile(const QString& path);

    GoogleFontsState& m_google;
    IdentifySession* m_session;
    bool m_appeared = false;
    bool m_isTargeted = false;

    QStackedWidget* m_content;
    QScrollArea* m_dropScroll = nullptr;
    QLabel* m_dropSymbol = nullptr;
    QLabel* m_error = nullptr;
    QLabel* m_headerError = nullptr;
    QWidget* m_scopeBox = nullptr;
    QVBoxLayout* m_scopeLayout = nullptr;
    MiniSwitch* m_googleSwitch = nullptr;
    QLabel* m_catalogueCount = nullptr;
    QWidget* m_scopeDetail = nullptr;
    QProgressBar* m_workingProgress = nullptr;
    QLabel* m_workingText = nullptr;
    QScrollArea* m_resultsScroll = nullptr;
    IdentifyResultsPanel* m_results = nullptr;
};
