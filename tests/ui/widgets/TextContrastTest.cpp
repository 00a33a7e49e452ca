// Text that carries information reads at 4.5:1 or more on every background it is drawn on, in both
// schemes; the tertiary tone (about 2:1) is left to rules, placeholders and symbols.
#include "ui/shell/AppAppearance.h"
#include "ui/shell/IndexingView.h"
#include "ui/widgets/Styles.h"

#include "ReadableText.h"

#include <QApplication>

#include <gtest/gtest.h>

namespace {

struct SchemePalette {
    explicit SchemePalette(AppAppearance::Scheme scheme)
        : saved(QApplication::palette())
    {
        QApplication::setPalette(AppAppearance::palette(scheme));
    }
    ~SchemePalette() { QApplication::setPalette(saved); }
    QPalette saved;
};

} // namespace

TEST(TextContrast, theContrastIsTheGuidelinesRatio)
{
    EXPECT_DOUBLE_EQ(Styles::contrast(Qt::black, Qt::white), 21.0);
    EXPECT_DOUBLE_EQ(Styles::contrast(Qt::white, Qt::white), 1.0);
    // A colour's alpha is laid over the background first: transparent black on white is white.
    EXPECT_DOUBLE_EQ(Styles::contrast(QColor(0, 0, 0, 0), Qt::white), 1.0);
}

// The secondary tone (55 % of the text colour) read at 4.3:1 in the faint boxes of the light scheme and
// 3.9:1 in the dark one; green and orange text, about 2:1 on white.
TEST(TextContrast, everyTextColourReadsOnEveryBackgroundInBothSchemes)
{
    for (const auto scheme : { AppAppearance::Scheme::light, AppAppearance::Scheme::dark }) {
        const QPalette palette = AppAppearance::palette(scheme);
        const struct {
            const char* name;
            QColor colour;
        } texts[] = {
            { "primary", Styles::primaryLabel(palette) },
            { "secondary", Styles::secondaryLabel(palette) },
            { "green tone", Styles::toneColour(Styles::Tone::green, palette) },
            { "orange tone", Styles::toneColour(Styles::Tone::orange, palette) },
            { "readable red", Styles::readable(Styles::red(), palette) },
        };
        for (const auto& text : texts) {
            for (const QColor& background : Styles::textBackgrounds(palette)) {
                SCOPED_TRACE(testing::Message() << (scheme == AppAppearance::Scheme::dark ? "dark " : "light ")
                                                << text.name << " on " << background.name().toStdString());
                EXPECT_GE(Styles::contrast(text.colour, background), Styles::kReadableContrast);
            }
        }
        EXPECT_LT(Styles::contrast(Styles::tertiaryLabel(palette), palette.color(QPalette::Window)),
            Styles::kReadableContrast);
        // Where the system colour already reads, it stays as it is.
        if (scheme == AppAppearance::Scheme::dark) {
            EXPECT_EQ(Styles::toneColour(Styles::Tone::orange, palette).rgb(), Styles::orange().rgb());
        }
    }
}

// "Uniquement au premier lancement : ensuite, le démarrage est instantané." read at 1.9:1.
TEST(TextContrast, theFirstLaunchNoteReadsInBothSchemes)
{
    for (const auto scheme : { AppAppearance::Scheme::light, AppAppearance::Scheme::dark }) {
        SCOPED_TRACE(scheme == AppAppearance::Scheme::dark ? "dark" : "light");
        const SchemePalette applied(scheme);
        IndexingView view;
        view.resize(600, 400);
        view.show();
        EXPECT_EQ(unreadableTexts(view), QStringList());
    }
}
