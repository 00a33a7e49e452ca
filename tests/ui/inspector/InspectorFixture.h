#pragma once

// Shared by the inspector's widget tests: an application state over a sandbox with virtual time and fake
// registries, two watched folders (an ordinary one, "Watched", and the managed library) written where the
// state reads them at creation, made-up face records installed directly, and a renderer with its queue.
#include "../../app/LibraryTestSupport.h"

#include "app/LibraryState.h"
#include "library/ActivationManager.h"
#include "library/FolderLibrary.h"
#include "library/GlyphoraJson.h"
#include "render/FaceRenderer.h"
#include "render/SampleRenderQueue.h"
#include "ui/inspector/InspectorPanels.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QTest>
#include <QWidget>

#include <memory>

namespace inspector_test {

using library_test::Face;

// A panel that records what it is handed.
class FakePanel final : public InspectorPanel {
public:
    explicit FakePanel(const FontRecord& record, QWidget* parent = nullptr)
        : InspectorPanel(parent)
        , records { record }
    {
        setMinimumHeight(10);
    }
    void setRecord(const FontRecord& record) override { records.append(record); }

    QList<FontRecord> records; // the one it was made with, then each one handed over
};

// A left click at a point of a widget (its middle by default), delivered through its window as the
// pointer would be.
inline void click(QWidget* widget, std::optional<QPoint> at = std::nullopt)
{
    QWidget* window = widget->window();
    const QPoint point = widget->mapTo(window, at.value_or(widget->rect().center()));
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, point);
}

class InspectorFixture : public ::testing::Test {
protected:
    InspectorFixture()
    {
        QDir().mkpath(watched);
        QDir().mkpath(managed);
        const QJsonArray folders {
            WatchedFolder { QStringLiteral("5F0C2B8E-7D1A-4C47-9E1B-2A3D4C5B6A70"), watched, false, false }.toJson(),
            WatchedFolder { QLatin1String(WatchedFolder::kManagedLibraryId), managed, false, true }.toJson(),
        };
        QDir().mkpath(QFileInfo(FolderLibrary::stateFilePath()).path());
        GlyphoraJson::writeAtomically(FolderLibrary::stateFilePath(), GlyphoraJson::encode(folders));

        state = builder.withScheduler(&scheduler)
                    .withSettings(&settings)
                    .withStorePath(sandbox.path(QStringLiteral("index.sqlite")))
                    .withRegistries(&userRegistry, &processRegistry)
                    .build();
    }

    void install(const QList<Face>& faces) { AppStateLibraryTestAccess::install(*state, library_test::records(faces)); }
    FontRecord record(const QString& postScriptName) const
    {
        return state->library().record(postScriptName).value_or(FontRecord {});
    }
    QString inWatched(const QString& name) const { return watched + QLatin1Char('/') + name; }
    QString inManaged(const QString& name) const { return managed + QLatin1Char('/') + name; }

    // Panels for every place, each factory keeping what it made.
    InspectorPanels fakePanels()
    {
        InspectorPanels panels;
        const auto factory = [this](const char* name) {
            return [this, name](const FontRecord& record, QWidget* parent) {
                auto* panel = new FakePanel(record, parent);
                panel->setObjectName(QLatin1String(name));
                made.append(panel);
                return panel;
            };
        };
        panels.apply = factory("apply");
        panels.variableAxes = factory("variableAxes");
        panels.openType = factory("openType");
        panels.similarFonts = [this](const FontRecord& record, const StoredSwitch& latinOnly, QWidget* parent) {
            similarLatinOnly = latinOnly;
            auto* panel = new FakePanel(record, parent);
            panel->setObjectName(QStringLiteral("similarFonts"));
            made.append(panel);
            return panel;
        };
        return panels;
    }

    Sandbox sandbox;
    QString watched = FolderLibrary::normalizedPath(sandbox.path(QStringLiteral("Watched")));
    QString managed = FolderLibrary::normalizedPath(sandbox.path(QStringLiteral("Library")));
    FakeScheduler scheduler;
    Settings settings { sandbox.path(QStringLiteral("defaults.json")) };
    FakeFontRegistry userRegistry;
    FakeFontRegistry processRegistry;
    StateBuilder builder;
    std::unique_ptr<AppState> state;
    FaceRenderer renderer;
    SampleRenderQueue queue { renderer };
    QList<FakePanel*> made;
    std::optional<StoredSwitch> similarLatinOnly;
};

} // namespace inspector_test
