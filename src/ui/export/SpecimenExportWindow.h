#pragma once

#include "core/FontFamily.h"
#include "export/SpecimenExporter.h"

#include <QDialog>
#include <QFutureWatcher>
#include <QList>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

// The window of a specimen export that takes a while (every visible family): the pages are written on a
// worker thread while the window shows how far it got, keeps repainting and offers "Annuler". Cancelled
// (the button, Escape, closing the window), the export stops before its next page and leaves nothing
// behind. When it ends the window closes and `finished` tells how; a window closed early cancels.
class SpecimenExportWindow : public QDialog {
    Q_OBJECT

public:
    static constexpr int kPollMs = 50;
    static constexpr int kWidth = 360;

    SpecimenExportWindow(const QList<FontFamily>& families, const QString& path,
        const SpecimenExporter::Options& options, QWidget* parent = nullptr);
    ~SpecimenExportWindow() override;

    // Starts the export; the window shows itself (modal to its parent's window, without blocking).
    void start();
    // What "Annuler" does.
    void cancel();

    int total() const { return m_total; }
    int pagesDone() const;
    QLabel* messageLabel() const { return m_message; }
    QProgressBar* progressBar() const { return m_progress; }
    QPushButton* cancelButton() const { return m_cancel; }

signals:
    // How it ended, where, and why a sheet was not written (empty when written or cancelled).
    void finished(SpecimenExporter::Outcome outcome, const QString& path, const QString& error);

protected:
    void reject() override;

private:
    // Shared with the worker, which may outlive the window.
    struct Job {
        std::atomic<int> done { 0 };
        std::atomic<bool> cancelled { false };
    };

    void showProgress();
    void end(const SpecimenExporter::Written& written);

    QList<FontFamily> m_families;
    QString m_path;
    SpecimenExporter::Options m_options;
    int m_total;
    std::shared_ptr<Job> m_job;
    QFutureWatcher<SpecimenExporter::Written> m_watcher;
    QLabel* m_message;
    QProgressBar* m_progress;
    QPushButton* m_cancel;
    QTimer* m_poll;
};
