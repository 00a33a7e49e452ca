// The variable-axis panel over the variable fixtures: its rows, sliders and preview, the reset button,
// values kept from one face to the next, and a face without axes.
#include "ui/inspector/VariableAxisPanel.h"

#include "render/FaceRenderer.h"
#include "render/SampleRenderQueue.h"
#include "ui/inspector/Section2.h"
#include "ui/panes/QueuedSampleLabel.h"
#include "ui/widgets/DoubleSlider.h"
#include "ui/widgets/LinkButton.h"

#include "Eventually.h"
#include "Sandbox.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <memory>

namespace {

// The panel's rows, labels and sliders are looked up by these numeric tags; the first test checks
// that the row under kWeight shows the tag text "wght".
constexpr quint32 kWeight = 0x77676874; // wght
constexpr quint32 kWidth = 0x77647468; // wdth

// Every fixture record shares one family, so only the PostScript name and file path tell two faces
// apart; isVariable is set even when the file has no axes, as in the last panel test.
FontRecord variable(const QString& postScriptName, const QString& filePath)
{
    FontRecord record;
    record.postScriptName = postScriptName;
    record.family = QStringLiteral("Glyphora Variable");
    record.filePath = filePath;
    record.isVariable = true;
    return record;
}

// The first test reads exactly one axis from this face, weight, with its default 400 on a 100…900
// range.
FontRecord namedInstance()
{
    return variable(
        QStringLiteral("GlyphoraVariable-Regular"), Sandbox::fixture(QStringLiteral("variable-named-instances.ttf")));
}

// Read from a folder beside the fixtures rather than through Sandbox::fixture; the panel reads two
// axes from it, weight and width, width starting at 100.
FontRecord weightAndWidth()
{
    return variable(QStringLiteral("GlyphoraStretch-Regular"),
        Sandbox::fixturesFolder() + QStringLiteral("/fonts-extra/variable-weight-width.ttf"));
}

// The queue is built from the renderer, so the renderer must be declared first; the panel is
// declared after the queue, so it is destroyed before the queue it was given.
class VariableAxisPanelTest : public ::testing::Test {
protected:
    // Each call replaces the previous panel. Every axesChanged emission bumps reads, which
    // showFace uses to wait for the next reading, and the panel is shown so that isVisible checks
    // mean something.
    VariableAxisPanel& make(const FontRecord& record, VariableAxisPanel::Loader loader = &VariationAxes::load)
    {
        panel = std::make_unique<VariableAxisPanel>(record, queue, nullptr, std::move(loader));
        QObject::connect(panel.get(), &VariableAxisPanel::axesChanged, [this] { ++reads; });
        panel->resize(300, 400);
        panel->show();
        return *panel;
    }
    // The first reading may even end within the constructor, when the worker is quicker than the await;
    // the first faces shown have axes.
    void waitForAxes()
    {
        ASSERT_TRUE(QTest::qWaitFor([this] { return !panel->axes().isEmpty(); }, kEventuallyMs));
        // Lets events posted alongside the reading run before the test inspects labels and
        // visibility.
        QApplication::processEvents();
    }
    void showFace(const FontRecord& record)
    {
        // The wait compares against this snapshot rather than waiting for axes, so it also ends
        // for a face with no axes, where axes() stays empty.
        const int before = reads;
        panel->setRecord(record);
        ASSERT_TRUE(QTest::qWaitFor([&] { return reads > before; }, kEventuallyMs));
        QApplication::processEvents();
    }

    FaceRenderer renderer;
    SampleRenderQueue queue { renderer };
    std::unique_ptr<VariableAxisPanel> panel;
    // Counts readings over the panel's whole life, across every face it is given.
    int reads = 0;
};

TEST_F(VariableAxisPanelTest, rowsSlidersAndPreviewFollowTheValues)
{
    // Starts at zero, so the loader's acquire blocks the reading until release below, holding the
    // panel in its loading state for the checks in between.
    QSemaphore reading;
    VariableAxisPanel& axes = make(namedInstance(), [&reading](const FontRecord& record) {
        reading.acquire();
        return VariationAxes::load(record);
    });
    EXPECT_EQ(axes.section()->title(), QStringLiteral("AXES VARIABLES"));
    EXPECT_TRUE(axes.loadingLabel()->isVisible());
    EXPECT_EQ(axes.loadingLabel()->text(), QStringLiteral("Lecture des axes…"));
    EXPECT_FALSE(axes.preview()->isVisible());
    reading.release();
    waitForAxes();
    EXPECT_FALSE(axes.loadingLabel()->isVisible());
    ASSERT_EQ(axes.axes().size(), 1);
    EXPECT_EQ(axes.nameLabel(kWeight)->text(), QStringLiteral("Weight"));
    EXPECT_EQ(axes.tagLabel(kWeight)->text(), QStringLiteral("wght"));
    EXPECT_EQ(axes.valueLabel(kWeight)->text(), QStringLiteral("400"));
    EXPECT_EQ(axes.preview()->text(), QStringLiteral("Agile"));
    EXPECT_EQ(axes.preview()->pixelSize(), VariableAxisPanel::kPreviewSize);
    // The font built for a given size carries the current axis values, here the default alone.
    EXPECT_EQ(axes.variedFont(40).variations, (FaceRenderer::AxisValues { { "wght", 400 } }));

    // The thumb at three quarters of 100…900.
    DoubleSlider* slider = axes.slider(kWeight);
    EXPECT_EQ(slider->value(), DoubleSlider::stepFor(400, 100, 900));
    // Step kSteps·3/4 maps linearly onto 100…900: 100 + 0.75 × 800 = 700, which the values, label,
    // font and preview request all follow.
    slider->setValue(DoubleSlider::kSteps * 3 / 4);
    EXPECT_EQ(axes.values().value(kWeight), 700);
    EXPECT_EQ(axes.valueLabel(kWeight)->text(), QStringLiteral("700"));
    EXPECT_EQ(axes.variedFont(40).variations, (FaceRenderer::AxisValues { { "wght", 700 } }));
    ASSERT_TRUE(axes.preview()->request().has_value());
    EXPECT_EQ(axes.preview()->request()->variations, (FaceRenderer::AxisValues { { "wght", 700 } }));

    // The label shows the value rounded to a whole number: 399.6 reads 400.
    axes.setValue(kWeight, 399.6);
    EXPECT_EQ(axes.valueLabel(kWeight)->text(), QStringLiteral("400"));

    // Reset puts every axis back to its default and moves the thumb and the preview request with
    // it.
    QTest::mouseClick(axes.resetButton(), Qt::LeftButton);
    EXPECT_EQ(axes.values().value(kWeight), 400);
    EXPECT_EQ(slider->value(), DoubleSlider::stepFor(400, 100, 900));
    EXPECT_EQ(axes.preview()->request()->variations, (FaceRenderer::AxisValues { { "wght", 400 } }));
}

TEST_F(VariableAxisPanelTest, aSharedTagKeepsItsValueOnTheNextFaceAndANewOneStartsAtItsDefault)
{
    VariableAxisPanel& axes = make(namedInstance());
    waitForAxes();
    // Chosen before the switch, so the kept value can be told from the default 400.
    axes.setValue(kWeight, 650);
    showFace(weightAndWidth());
    ASSERT_EQ(axes.axes().size(), 2);
    EXPECT_EQ(axes.valueLabel(kWeight)->text(), QStringLiteral("650"));
    EXPECT_EQ(axes.valueLabel(kWidth)->text(), QStringLiteral("100"));
    EXPECT_EQ(axes.nameLabel(kWidth)->text(), QStringLiteral("Width"));
    EXPECT_EQ(axes.variedFont(40).variations, (FaceRenderer::AxisValues { { "wght", 650 }, { "wdth", 100 } }));

    // A kept value outside the new range: the label shows it, the thumb stands at the end.
    axes.setValue(kWidth, 150);
    showFace(namedInstance());
    showFace(weightAndWidth());
    EXPECT_EQ(axes.valueLabel(kWidth)->text(), QStringLiteral("150"));
    EXPECT_EQ(axes.slider(kWidth)->value(), DoubleSlider::kSteps);
    EXPECT_EQ(axes.values().value(kWidth), 150);
}

TEST_F(VariableAxisPanelTest, aFaceWithoutAxesShowsTheReadingText)
{
    VariableAxisPanel& axes = make(namedInstance());
    waitForAxes();
    // A copy of the variable record pointed at a file without axes, so only the reading tells the
    // panel there is nothing to show.
    FontRecord plain = namedInstance();
    plain.postScriptName = QStringLiteral("GlyphoraFixture-Regular");
    plain.filePath = Sandbox::fixture(QStringLiteral("plain-regular.ttf"));
    showFace(plain);
    EXPECT_TRUE(axes.axes().isEmpty());
    EXPECT_TRUE(axes.loadingLabel()->isVisible());
    EXPECT_FALSE(axes.preview()->isVisible());
    EXPECT_EQ(axes.slider(kWeight), nullptr);
    // The value chosen before stays for a later face.
    EXPECT_TRUE(axes.values().contains(kWeight));
}

TEST(DoubleSlider, mapsItsStepsOntoTheRange)
{
    struct Case {
        double value;
        int step;
    };
    // Steps run 0…1000 over 30…84: 57 is the midpoint and lands on 500, while 10 and 100 fall
    // outside and clamp to 0 and 1000.
    const Case cases[] = { { 30, 0 }, { 84, 1000 }, { 57, 500 }, { 10, 0 }, { 100, 1000 } };
    for (const Case& c : cases)
        EXPECT_EQ(DoubleSlider::stepFor(c.value, 30, 84), c.step) << c.value;
    EXPECT_EQ(DoubleSlider::valueAt(0, 30, 84), 30);
    EXPECT_EQ(DoubleSlider::valueAt(1000, 30, 84), 84);
    EXPECT_DOUBLE_EQ(DoubleSlider::valueAt(500, 30, 84), 57);

    DoubleSlider slider;
    slider.setDoubleRange(30, 84);
    QSignalSpy moved(&slider, &DoubleSlider::doubleValueMoved);
    // An out-of-range value is kept as the double value while the thumb stops at the end, and
    // setting it in code emits no move.
    slider.setDoubleValue(120);
    EXPECT_EQ(slider.doubleValue(), 120);
    EXPECT_EQ(slider.value(), 1000);
    EXPECT_EQ(moved.size(), 0);
    // Moving the integer step does emit a move, carrying the mapped value: step 0 gives 30.
    slider.setValue(0);
    ASSERT_EQ(moved.size(), 1);
    EXPECT_EQ(moved.at(0).at(0).toDouble(), 30);
}

// Scrolling the inspector over an axis slider used to move the axis and stop the column: the wheel is
// the column's until the slider is given the focus.
TEST(DoubleSlider, theWheelScrollsTheColumnUnlessTheSliderHasFocus)
{
    QScrollArea column;
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    // The field before the slider takes the window's first focus, as the tag field does in the inspector.
    layout->addWidget(new QLineEdit);
    auto* slider = new DoubleSlider;
    slider->setDoubleRange(30, 84);
    slider->setDoubleValue(57);
    layout->addWidget(slider);
    // Makes the content far taller than the 300 px column, so the column has room to scroll.
    layout->addSpacing(2000);
    column.setWidget(content);
    column.resize(300, 300);
    column.show();
    // The window must be active for setFocus below to give the slider the focus.
    QApplication::setActiveWindow(&column);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&column));
    QSignalSpy moved(slider, &DoubleSlider::doubleValueMoved);

    // One wheel notch downward (-120 in angle delta) sent straight to the slider's centre, as a
    // mouse over it would.
    const auto turnWheel = [&] {
        const QPoint at = slider->rect().center();
        QWheelEvent wheel(at, slider->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
            Qt::NoScrollPhase, false);
        QApplication::sendEvent(slider, &wheel);
    };
    turnWheel();
    EXPECT_EQ(moved.size(), 0);
    EXPECT_EQ(slider->doubleValue(), 57);
    EXPECT_FALSE(slider->hasFocus());
    // The column scrolled, so the slider passed the wheel on instead of taking it.
    EXPECT_GT(column.verticalScrollBar()->value(), 0);

    slider->setFocus();
    ASSERT_TRUE(slider->hasFocus());
    turnWheel();
    EXPECT_EQ(moved.size(), 1);
    EXPECT_NE(slider->doubleValue(), 57);
}

} // namespace
