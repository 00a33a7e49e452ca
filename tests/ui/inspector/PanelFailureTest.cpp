// The inspector's panels and the glyph map read their face on a pool: a reading that fails ends their
// "Lecture…" text with what failed, and a panel or sheet that went meanwhile hears nothing.
#include "render/FaceRenderer.h"
#include "render/SampleRenderQueue.h"
#include "ui/inspector/GlyphMapView.h"
#include "ui/inspector/OpenTypePanel.h"
#include "ui/inspector/VariableAxisPanel.h"

#include "Eventually.h"
#include "Sandbox.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPointer>
#include <QSemaphore>
#include <QTest>

#include <functional>
#include <memory>
#include <stdexcept>

namespace {

// Kept across tests, so each test clears it before it starts.
QStringList g_warnings;

// Keeps only warnings and passes nothing on to the previous handler.
void collectWarning(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtWarningMsg)
        g_warnings.append(message);
}

FontRecord face()
{
    FontRecord record;
    record.postScriptName = QStringLiteral("GlyphoraFixture-Regular");
    record.family = QStringLiteral("Glyphora Fixture");
    record.filePath = Sandbox::fixture(QStringLiteral("plain-regular.ttf"));
    return record;
}

// The reading fails once the test lets it go: a reading that ended at once would say so before the
// panel's constructor returned, where nothing could see its "Lecture…" text.
[[noreturn]] void failReading(QSemaphore& held)
{
    // Blocks the worker until the test releases it, then throws. Being noreturn lets the loader
    // lambdas declare a result type without returning one.
    held.acquire();
    throw std::runtime_error("the disk went away");
}

struct Opened {
    // Deleted by the test itself, before or after the reading ends.
    QWidget* widget;
    // The text standing in for the face's content: "Lecture…" while it reads.
    std::function<QString()> text;
};

// One widget kind: its name in the test names, its text while held, its text after the failure,
// and how to open it with a failing loader.
struct PanelCase {
    const char* name;
    const char* reading;
    const char* failed;
    std::function<Opened(FaceRenderer&, SampleRenderQueue&, QSemaphore&)> open;
};

const PanelCase kPanels[] = {
    { "glyphMap", "Lecture du jeu de caractères…", "Lecture du jeu de caractères impossible : the disk went away",
        [](FaceRenderer& renderer, SampleRenderQueue&, QSemaphore& held) {
            // The glyph map draws with the renderer, whereas the two panels go through the queue.
            auto* view = new GlyphMapView(
                face(), renderer, nullptr, [&held](const FontRecord&) -> GlyphMapScan::Result { failReading(held); });
            view->show();
            auto* text = view->findChild<QLabel*>(QStringLiteral("glyphMapProgressText"));
            return Opened { view, [text] { return text->text(); } };
        } },
    { "openType", "Lecture des fonctionnalités…", "Lecture des fonctionnalités impossible : the disk went away",
        [](FaceRenderer&, SampleRenderQueue& queue, QSemaphore& held) {
            auto* panel = new OpenTypePanel(
                face(), queue, nullptr, [&held](const FontRecord&) -> OpenTypeFeatures::Loaded { failReading(held); });
            return Opened { panel, [panel] { return panel->loadingLabel()->text(); } };
        } },
    { "variableAxes", "Lecture des axes…", "Lecture des axes impossible : the disk went away",
        [](FaceRenderer&, SampleRenderQueue& queue, QSemaphore& held) {
            auto* panel = new VariableAxisPanel(
                face(), queue, nullptr, [&held](const FontRecord&) -> VariationAxes::Loaded { failReading(held); });
            return Opened { panel, [panel] { return panel->loadingLabel()->text(); } };
        } },
};

// Each case runs twice: with the widget shown until the failure ("Shown") and deleted before it
// ("Gone").
class PanelFailure : public ::testing::TestWithParam<std::tuple<PanelCase, bool>> {
protected:
    // Warnings go to g_warnings for this test only; the destructor puts the earlier handler back.
    PanelFailure() { m_previous = qInstallMessageHandler(&collectWarning); }
    ~PanelFailure() override { qInstallMessageHandler(m_previous); }

    FaceRenderer renderer;
    SampleRenderQueue queue { renderer };
    QtMessageHandler m_previous;
};

TEST_P(PanelFailure, aFailedReadingSaysWhatFailedInPlaceOfItsReadingText)
{
    const auto& [panel, panelGoes] = GetParam();
    g_warnings.clear();
    QSemaphore held;
    const Opened opened = panel.open(renderer, queue, held);
    // A QPointer becomes null once the widget is deleted, so deleting through it later does
    // nothing.
    QPointer<QWidget> widget(opened.widget);
    EXPECT_EQ(opened.text(), QString::fromUtf8(panel.reading));
    // Deleted before the reading ends, the widget cannot show the failure; the error has to turn
    // up as a logged warning instead.
    if (panelGoes) {
        delete widget;
        held.release();
        EXPECT_TRUE(QTest::qWaitFor(
            [] { return !g_warnings.filter(QStringLiteral("the disk went away")).isEmpty(); }, kEventuallyMs));
        return;
    }
    held.release();
    // The reading text is replaced in place by the failure message with its cause.
    EXPECT_TRUE(QTest::qWaitFor([&] { return opened.text() == QString::fromUtf8(panel.failed); }, kEventuallyMs))
        << panel.name << " shows: " << opened.text().toStdString();
    if (auto* glyphMap = qobject_cast<GlyphMapView*>(widget.data())) {
        EXPECT_FALSE(glyphMap->loading());
    }
    delete widget;
}

INSTANTIATE_TEST_SUITE_P(Panels, PanelFailure, ::testing::Combine(::testing::ValuesIn(kPanels), ::testing::Bool()),
    [](const ::testing::TestParamInfo<std::tuple<PanelCase, bool>>& caseInfo) {
        // Names such as "openTypeShown" or "glyphMapGone".
        return std::string(std::get<0>(caseInfo.param).name) + (std::get<1>(caseInfo.param) ? "Gone" : "Shown");
    });

} // namespace
