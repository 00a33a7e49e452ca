#pragma once

#include <QObject>
#include <QString>

class LibraryState;

// Start-up milestones for the benchmarks that start the real program, written only when the environment
// variable GLYPHORA_STARTUP_TRACE names a file: one line per milestone, "<name> <ms>", the time read on
// the monotonic clock (CLOCK_MONOTONIC), which the benchmark also reads when it starts the program.
//
//   window-painted       the main window is first painted (whatever it shows then)
//   families-on-screen   the first family card or row is painted
//   load-finished        the first load of the library has ended
//
// Without the variable nothing is installed; nothing is ever shown.
class StartupTrace : public QObject {
    Q_OBJECT

public:
    // The trace follows the library's load and goes with it.
    static void installIfRequested(LibraryState& library);

    static constexpr auto kVariable = "GLYPHORA_STARTUP_TRACE";

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    StartupTrace(LibraryState& library, QString path);
    void write(const char* milestone);

    QString m_path;
    bool m_loadStarted = false;
    bool m_loadFinished = false;
    bool m_windowPainted = false;
};
