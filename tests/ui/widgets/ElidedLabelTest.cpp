#include "ui/widgets/ElidedLabel.h"
#include "ui/widgets/Styles.h"

#include <gtest/gtest.h>

#include <QLabel>

namespace {

// The label sizes its line itself; a card's footer places the name and the face count from these sizes,
// so they must be QLabel's to the pixel, for the names a library holds.
TEST(ElidedLabel, sizesItsLineAsQLabelDoes)
{
    const QStringList names = {
        QStringLiteral("DejaVu Sans"),
        QStringLiteral("Liberation Mono 012"),
        QStringLiteral("Noto Serif Display Condensed ExtraLight Italic"),
        QStringLiteral("Ægir Grotesk Œuvre"),
        QStringLiteral("fi ffl Tj AV"),
        QStringLiteral("Noto Sans CJK JP 源ノ角ゴシック"),
        QStringLiteral("نسخ"),
        QStringLiteral("Name with trailing space "),
        QStringLiteral("Tab\tinside"),
        QStringLiteral("x"),
        QString(),
    };
    for (const qreal pixelSize : { 10.5, 9.0, 13.0, 17.3 }) {
        for (const QString& name : names) {
            SCOPED_TRACE(qPrintable(QStringLiteral("%1 px, \"%2\"").arg(pixelSize).arg(name)));
            QWidget parent;
            ElidedLabel label(Qt::ElideMiddle, &parent);
            QLabel reference(&parent);
            reference.setTextFormat(Qt::PlainText);
            reference.setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
            for (QLabel* each : { static_cast<QLabel*>(&label), &reference }) {
                each->setFont(Styles::font(pixelSize));
                each->setText(name);
            }
            EXPECT_EQ(label.sizeHint(), reference.sizeHint());
            EXPECT_EQ(label.minimumSizeHint(), QSize(0, reference.minimumSizeHint().height()));
        }
    }
}

// The size is kept for the text it was measured for: another text, font or margin is measured again.
TEST(ElidedLabel, measuresAgainAfterItsTextFontOrMarginsChange)
{
    QWidget parent;
    ElidedLabel label(Qt::ElideRight, &parent);
    label.setFont(Styles::font(10.5));
    label.setText(QStringLiteral("Inter"));
    const QSize shortName = label.sizeHint();
    label.setText(QStringLiteral("Inter Tight Display"));
    EXPECT_GT(label.sizeHint().width(), shortName.width());
    const QSize small = label.sizeHint();
    label.setFont(Styles::font(21));
    EXPECT_GT(label.sizeHint().height(), small.height());
    EXPECT_GT(label.sizeHint().width(), small.width());
    const QSize large = label.sizeHint();
    label.setContentsMargins(3, 2, 3, 2);
    EXPECT_EQ(label.sizeHint(), large + QSize(6, 4));
}

// The cut text is kept per width: after any run of text, width and font changes the label draws what a
// label made for the last of them draws.
TEST(ElidedLabel, drawsWhatAFreshLabelDrawsAfterTextWidthAndFontChanges)
{
    struct Step {
        const char* text;
        int width;
        qreal pixelSize;
    };
    const Step steps[] = {
        { "Noto Serif Display Condensed", 200, 10.5 },
        { "Noto Serif Display Condensed", 60, 10.5 },
        { "Noto Serif Display Condensed", 200, 10.5 },
        { "Inter Tight", 60, 10.5 },
        { "Noto Serif Display Condensed", 60, 10.5 },
        { "Noto Serif Display Condensed", 60, 17 },
        { "Noto Serif Display Condensed", 200, 17 },
    };
    QWidget parent;
    ElidedLabel label(Qt::ElideMiddle, &parent);
    for (const Step& step : steps) {
        SCOPED_TRACE(qPrintable(
            QStringLiteral("%1 at %2 px, %3 px").arg(QLatin1String(step.text)).arg(step.width).arg(step.pixelSize)));
        ElidedLabel fresh(Qt::ElideMiddle, &parent);
        for (ElidedLabel* each : { &label, &fresh }) {
            each->setFont(Styles::font(step.pixelSize));
            each->setText(QLatin1String(step.text));
            each->resize(step.width, 24);
        }
        EXPECT_EQ(label.grab().toImage(), fresh.grab().toImage());
    }
}

} // namespace
