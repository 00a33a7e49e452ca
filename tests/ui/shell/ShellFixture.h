#pragma once

#include "app/AppState.h"
#include "platform/Settings.h"

#include "FakeHttpClient.h"
#include "FakeScheduler.h"
#include "Sandbox.h"
#include "StateBuilder.h"

#include <gtest/gtest.h>

#include <memory>

// One application state over a private sandbox, virtual time and its own user defaults, for the tests
// of the main window and its parts.
class ShellFixture : public ::testing::Test {
protected:
    ShellFixture()
    {
        // The identify sheet loads the Google catalogue when it opens: never from the network here.
        client->setOffline(true);
        state = builder.withScheduler(&scheduler)
                    .withSettings(&settings)
                    .withStorePath(sandbox.path(QStringLiteral("index.sqlite")))
                    .withHttpClient(client)
                    .build();
    }

    Sandbox sandbox;
    FakeScheduler scheduler;
    Settings settings { sandbox.path(QStringLiteral("defaults.json")) };
    std::shared_ptr<FakeHttpClient> client = std::make_shared<FakeHttpClient>();
    StateBuilder builder;
    std::unique_ptr<AppState> state;
};
