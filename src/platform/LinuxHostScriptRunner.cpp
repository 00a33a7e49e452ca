/*
 * Fails every script at once with kNotRunning, ignoring both the source and the list flag.
 */
#include "platform/LinuxHostScriptRunner.h"

HostScriptOutcome LinuxHostScriptRunner::run(const QString& source, bool list)
{
    Q_UNUSED(source)
    Q_UNUSED(list)
    return HostScriptOutcome::failure(kNotRunning, QStringLiteral("Application isn't running."));
}
