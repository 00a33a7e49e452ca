#pragma once

#include <QObject>

class QSocketNotifier;

// SIGTERM and SIGINT (the desktop's quit at logout, Ctrl+C in a terminal) become a request to quit the
// usual way, on the main thread, so that the index is closed (its journal checkpointed) and the settings
// are written: the handler only writes the signal's number to a pipe, which a socket notifier reads.
// One instance at a time per process; the handlers it replaced come back when it goes.
class QuitSignals : public QObject {
    Q_OBJECT

public:
    // Catches the signals from now on, before any application object exists: a signal that comes while the
    // program is still starting is kept in the pipe, and the instance made later reads it. Call first thing
    // in main; the instance installs the handlers itself when nothing did.
    static void catchEarly();

    explicit QuitSignals(QObject* parent = nullptr);
    ~QuitSignals() override;
    QuitSignals(const QuitSignals&) = delete;
    QuitSignals& operator=(const QuitSignals&) = delete;

    // False when the pipe could not be made: the signals then keep their default action.
    bool isInstalled() const { return m_notifier != nullptr; }

signals:
    void quitRequested(int signal);

private:
    void readSignals();

    QSocketNotifier* m_notifier = nullptr;
};
