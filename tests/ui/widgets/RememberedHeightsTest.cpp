/*
 * Checks that three kinds of wrapped-text widget give the same heightForWidth after their text or
 * font changes as a widget built fresh with that text and font. kinds() is a table with, for each
 * kind, a factory and a text setter. The test first asks for heights at three widths so that any
 * remembered heights are filled. It then changes the text and compares every width against a fresh
 * widget, and does the same after changing the font.
 */
#include "ui/widgets/ClampedText.h"
#include "ui/widgets/SelectableText.h"
#include "ui/widgets/WrappedLabel.h"

#include <gtest/gtest.h>

#include <QFont>

#include <functional>
#include <memory>
#include <vector>

namespace {

const QString kShort = QStringLiteral("Regular");
const QString kLong = QStringLiteral("Copyright 2019 The Noto Project Authors, with Reserved Font Name Noto, licensed "
                                     "under the SIL Open Font License, Version 1.1");

// The wrapped texts of the inspector keep the heights they measured at a few widths; each change of
// their text or font is measured again, so they answer as one made with the change from the start.
struct Kind {
    // Passed to SCOPED_TRACE, so a failure names the kind it came from.
    const char* name;
    std::function<std::unique_ptr<QWidget>(const QString& text)> make;
    // Casts without a check, so it must only receive a widget made by the same Kind's make.
    std::function<void(QWidget&, const QString&)> setText;
};

const std::vector<Kind>& kinds()
{
    // Built once, on the first call, and returned by reference on every later call.
    static const std::vector<Kind> all = {
        { "WrappedLabel",
            [](const QString& text) {
                auto label = std::make_unique<WrappedLabel>();
                label->setText(text);
                return std::unique_ptr<QWidget>(std::move(label));
            },
            [](QWidget& widget, const QString& text) { static_cast<WrappedLabel&>(widget).setText(text); } },
        { "SelectableText",
            [](const QString& text) {
                auto value = std::make_unique<SelectableText>();
                value->setText(text);
                return std::unique_ptr<QWidget>(std::move(value));
            },
            [](QWidget& widget, const QString& text) { static_cast<SelectableText&>(widget).setText(text); } },
        { "ClampedText", [](const QString& text) { return std::unique_ptr<QWidget>(new ClampedText(text, 3)); },
            [](QWidget& widget, const QString& text) { static_cast<ClampedText&>(widget).setText(text); } },
    };
    return all;
}

TEST(RememberedHeights, measuredAgainAfterTheTextOrTheFontChanges)
{
    const std::vector<int> widths = { 90, 160, 300 };
    QFont large;
    large.setPixelSize(22);
    for (const Kind& kind : kinds()) {
        SCOPED_TRACE(kind.name);
        std::unique_ptr<QWidget> widget = kind.make(kShort);
        // Kept so the test can show that the long text yields a greater height at the same width.
        const int shortHeight = widget->heightForWidth(90);
        // Asking at every width fills any remembered heights with the short text; a setText that
        // kept them would return stale values below.
        for (const int width : widths)
            widget->heightForWidth(width);

        kind.setText(*widget, kLong);
        // Built directly with the long text, this widget is the reference that the changed one
        // must match.
        const std::unique_ptr<QWidget> fresh = kind.make(kLong);
        EXPECT_GT(widget->heightForWidth(90), shortHeight);
        for (const int width : widths)
            EXPECT_EQ(widget->heightForWidth(width), fresh->heightForWidth(width)) << width;

        widget->setFont(large);
        // The reference gets its text before its font, in the same order as the changed widget.
        const std::unique_ptr<QWidget> freshLarge = kind.make(kLong);
        freshLarge->setFont(large);
        for (const int width : widths)
            EXPECT_EQ(widget->heightForWidth(width), freshLarge->heightForWidth(width)) << width;
    }
}

} // namespace
