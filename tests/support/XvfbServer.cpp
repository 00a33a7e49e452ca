/*
 * Runs a private virtual X server for one test and gives programs an environment aimed at it. The
 * constructor starts the server with -displayfd 1, so the display number arrives on standard
 * output once the server accepts clients. It then reads that output until it sees a newline,
 * reaches a deadline or the process exits. Only a full line sets the display name, so a failed
 * start leaves it empty. The destructor stops the server if it still runs.
 */
#include "XvfbServer.h"

#include "Eventually.h"

#include <QDeadlineTimer>
#include <QStandardPaths>

bool XvfbServer::isInstalled()
{
    return !QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty();
}

XvfbServer::XvfbServer()
{
    if (!isInstalled())
        return;
    // With -displayfd the server writes its display number to that descriptor once it accepts clients.
    m_process.setProgram(QStringLiteral("Xvfb"));
    m_process.setArguments({ QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
        QStringLiteral("0"), QStringLiteral("1280x800x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp") });
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    m_process.start(QIODevice::ReadOnly);
    if (!m_process.waitForStarted(kEventuallyMs))
        return;
    QByteArray number;
    QDeadlineTimer deadline(kEventuallyMs);
    // Waiting in 100 ms steps lets the loop notice the deadline and a server that exits without
    // writing; bytes that arrive without a newline are kept and completed by the next read.
    while (!number.contains('\n') && !deadline.hasExpired() && m_process.state() == QProcess::Running) {
        m_process.waitForReadyRead(100);
        number += m_process.readAllStandardOutput();
    }
    if (number.contains('\n'))
        m_display = ':' + number.trimmed();
}

XvfbServer::~XvfbServer()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.terminate();
        // terminate() only asks the server to stop; a server still running after the wait is
        // killed, and the second wait reaps it before the QProcess member is destroyed.
        if (!m_process.waitForFinished(kEventuallyMs))
            m_process.kill();
        m_process.waitForFinished(kEventuallyMs);
    }
}

QProcessEnvironment XvfbServer::programEnvironment() const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(m_display));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("GLYPHORA_GOOGLE_FONTS_SITE"), QStringLiteral("http://127.0.0.1:9"));
    environment.insert(QStringLiteral("GLYPHORA_GOOGLE_FONTS_CSS_API"), QStringLiteral("http://127.0.0.1:9"));
    return environment;
}
