/*
 * Appends start-up milestones to a file. load-finished comes from the library's indexing flag;
 * window-painted and families-on-screen come from an application-wide filter on paint events. Each
 * milestone is written at most once. The filter is removed after the first family paint, so
 * nothing is recorded after that.
 */
#include "ui/diagnostics/StartupTrace.h"

#include "app/LibraryState.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFile>

#include <time.h>

// Parented to the library, so it is deleted with it.
StartupTrace::StartupTrace(LibraryState& library, QString path)
    : QObject(&library)
    , m_path(std::move(path))
{
    // Indexing may already be under way; load-finished needs a start and then an end.
    m_loadStarted = library.isIndexing();
    connect(&library, &LibraryState::isIndexingChanged, this, [this, &library] {
        if (library.isIndexing()) {
            m_loadStarted = true;
        } else if (m_loadStarted && !m_loadFinished) {
            m_loadFinished = true;
            write("load-finished");
        }
    });
    QCoreApplication::instance()->installEventFilter(this);
}

void StartupTrace::installIfRequested(LibraryState& library)
{
    const QString path = qEnvironmentVariable(kVariable);
    if (!path.isEmpty())
        new StartupTrace(library, path);
}

bool StartupTrace::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::Paint)
        return QObject::eventFilter(watched, event);
    if (!m_windowPainted && watched->inherits("MainWindow")) {
        m_windowPainted = true;
        write("window-painted");
    }
    if (watched->inherits("FontCard") || watched->inherits("FontRow")) {
        write("families-on-screen");
        // Once is all the benchmarks ask; every later event goes by untouched.
        QCoreApplication::instance()->removeEventFilter(this);
    }
    return QObject::eventFilter(watched, event);
}

void StartupTrace::write(const char* milestone)
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // Example: tv_sec 12 and tv_nsec 500000000 give 12500.0. The file is opened for appending on
    // each write, and a failed open silently drops the milestone.
    const double ms = double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
    QFile file(m_path);
    if (!file.open(QIODevice::Append | QIODevice::Text))
        return;
    file.write(QByteArray(milestone) + ' ' + QByteArray::number(ms, 'f', 1) + '\n');
}
