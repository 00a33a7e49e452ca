#pragma once

// Shared by the widget tests of the host views: an application state over a sandbox with virtual time,
// fake registries, fake host applications and a fake host-script runner, records installed directly, and a
// renderer for samples.
#include "../../app/LibraryTestSupport.h"

#include "app/LibraryState.h"
#include "render/FaceRenderer.h"

#include "Eventually.h"
#include "FakeHostScriptRunner.h"
#include "FakeWorkspace.h"

#include <gtest/gtest.h>

#include <memory>

namespace host_test {

inline const QString kPhotoshopID = QStringLiteral("com.adobe.Photoshop");
inline const QString kResolveID = QStringLiteral("com.blackmagic-design.DaVinciResolve");

class HostFixture : public ::testing::Test {
protected:
    HostFixture()
    {
        state = builder.withScheduler(&scheduler)
                    .withSettings(&settings)
                    .withStorePath(sandbox.path(QStringLiteral("index.sqlite")))
                    .withRegistries(&userRegistry, &processRegistry)
                    .withWorkspace(&workspace)
                    .withHostScriptRunner(&runner)
                    .build();
    }

    void install(const QList<library_test::Face>& faces)
    {
        AppStateLibraryTestAccess::install(*state, library_test::records(faces));
    }
    FontRecord record(const QString& postScriptName) const
    {
        return state->library().record(postScriptName).value_or(FontRecord {});
    }

    Sandbox sandbox;
    FakeScheduler scheduler;
    Settings settings { sandbox.path(QStringLiteral("defaults.json")) };
    FakeFontRegistry userRegistry;
    FakeFontRegistry processRegistry;
    FakeWorkspace workspace;
    FakeHostScriptRunner runner;
    StateBuilder builder;
    std::unique_ptr<AppState> state;
    FaceRenderer renderer;
};

} // namespace host_test
