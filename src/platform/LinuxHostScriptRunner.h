#pragma once

#include "platform/HostScriptRunner.h"

// The hosts that take scripts by Apple Event (Photoshop, Illustrator, InDesign, After Effects) do not
// run on Linux: every script is answered at once with the system's error for an application that is not
// running (-600), which the bridge shows as such.
class LinuxHostScriptRunner final : public HostScriptRunner {
public:
    static constexpr int kNotRunning = -600;

    HostScriptOutcome run(const QString& source, bool list) override;
};
