#pragma once

// Shared by the tests of the family rows, the pill, the tag controls and the compare view: an
// application state over a sandbox with virtual time and fake registries, a renderer with its queue,
// and face records read from the fixture fonts.
#include "../../app/LibraryTestSupport.h"

#include "core/FontIndexer.h"
#include "platform/FontSystem.h"
#include "render/FaceRenderer.h"
#include "render/SampleRenderQueue.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QEnterEvent>
#include <QTest>
#include <QWidget>

#include <memory>

namespace rows_test {

// The record of one face of a fixture file, as the indexer makes it.
inline FontRecord fixtureRecord(const QString& file, int face = 0)
{
    const QList<FontDescriptor> descriptors = FontSystem::descriptorsOfFile(Sandbox::fixture(file));
    if (face >= descriptors.size())
        return {};
    return FontIndexer::extract(descriptors.at(face)).value_or(FontRecord {});
}

inline FontFamily familyOf(const QList<FontRecord>& faces)
{
    return { faces.isEmpty() ? QString() : faces.first().family, faces };
}

inline QStringList postScriptNames(const QList<FontRecord>& faces)
{
    QStringList names;
    for (const FontRecord& face : faces)
        names.append(face.postScriptName);
    return names;
}

// A left click on the middle of a widget, delivered through its window as the pointer would be, so the
// widget under that point takes it (or lets it through).
inline void click(QWidget* widget)
{
    QWidget* window = widget->window();
    const QPoint at = widget->mapTo(window, widget->rect().center());
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, at);
}

inline void hover(QWidget* widget, bool entering)
{
    if (entering) {
        QEnterEvent event(QPointF(2, 2), QPointF(2, 2), QPointF(widget->mapToGlobal(QPoint(2, 2))));
        QApplication::sendEvent(widget, &event);
    } else {
        QEvent event(QEvent::Leave);
        QApplication::sendEvent(widget, &event);
    }
}

class RowsFixture : public ::testing::Test {
protected:
    RowsFixture()
    {
        // Web pages go through the program's own desktop, where a test can catch them before a browser opens.
        state = builder.withScheduler(&scheduler)
                    .withSettings(&settings)
                    .withStorePath(sandbox.path(QStringLiteral("index.sqlite")))
                    .withRegistries(&userRegistry, &processRegistry)
                    .withDesktop(nullptr)
                    .build();
    }

    void install(const QList<FontRecord>& records) { AppStateLibraryTestAccess::install(*state, records); }

    Sandbox sandbox;
    FakeScheduler scheduler;
    Settings settings { sandbox.path(QStringLiteral("defaults.json")) };
    FakeFontRegistry userRegistry;
    FakeFontRegistry processRegistry;
    StateBuilder builder;
    std::unique_ptr<AppState> state;
    FaceRenderer renderer;
    SampleRenderQueue queue { renderer };
};

} // namespace rows_test
