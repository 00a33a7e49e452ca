#pragma once

#include "app/AppState.h"
#include "platform/Settings.h"

#include "FakeHttpClient.h"
#include "FakeScheduler.h"
#include "Sandbox.h"

#include <gtest/gtest.h>

#include <memory>

// One application state over a private sandbox, virtual time and its own user defaults, for the tests
// of the main window and its parts.
class ShellFixture : public ::testing::Test {
protected:
    ShellFixture()
    {
        AppState::Dependencies dependencies;
        dependencies.scheduler = &scheduler;
        dependencies.settings = &settings;
        dependencies.storePath = sandbox.path(QStringLiteral("index.sqlite"));
        // The identify sheet loads the Google catalogue when it opens: never from the network here.
        client->setOffline(true);
        dependencies.httpClient = client;
        state = std::make_unique<AppState>(dependencies);
    }

    Sandbox sandbox;
    FakeScheduler scheduler;
    Settings settings { sandbox.path(QStringLiteral("defaults.json")) };
    std::shared_ptr<FakeHttpClient> client = std::make_shared<FakeHttpClient>();
    std::unique_ptr<AppState> state;
};
