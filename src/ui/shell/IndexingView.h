#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QProgressBar;

// The progress of reading or building the library index, centred in whatever space the main window
// gives it. It shows the progress and message it is given, neither clamping nor formatting them.
class IndexingView : public QWidget {
    Q_OBJECT
    Q_PROPERTY(double progress READ progress WRITE setProgress NOTIFY progressChanged)
    Q_PROPERTY(QString message READ message WRITE setMessage NOTIFY messageChanged)

public:
    static constexpr int kSpacing = 18;
    static constexpr int kBarWidth = 260;
    static constexpr int kSymbolSize = 44;
    // The bar counts in thousandths of the whole.
    static constexpr int kBarSteps = 1000;

    explicit IndexingView(QWidget* parent = nullptr);

    double progress() const { return m_progress; }
    QString message() const;
    void setProgress(double progress);
    void setMessage(const QString& message);

    // The note that the wait comes only with the first launch; hidden for a rebuild the user asked for.
    void setFirstLaunchNoteShown(bool shown);
    bool isFirstLaunchNoteShown() const;

    QProgressBar* progressBar() const { return m_bar; }
    // The bar's value for a progress out of 1.0. The bar cannot show values outside its range, so the
    // bar alone is bounded to empty and full; the progress itself is kept as given.
    static int barValue(double progress);

signals:
    void progressChanged(double progress);
    void messageChanged(const QString& message);

private:
    double m_progress = 0.0;
    QProgressBar* m_bar;
    QLabel* m_message;
    QLabel* m_note;
};
