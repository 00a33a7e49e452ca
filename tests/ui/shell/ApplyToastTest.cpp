/*
 * Checks the toast that reports apply results and notices, and the indexing view's progress bar
 * and message. currentMessage is the rule the widget follows: feedback, when present, wins over a
 * notice, and a notice's error flag comes out inverted in the Message, so an error notice shows
 * like failed feedback. The widget tests drive setFeedback and setNotice and read back text,
 * symbol, visibility and size hint.
 */
#include "ui/shell/ApplyToast.h"
#include "ui/shell/IndexingView.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QProgressBar>

#include <cmath>
#include <limits>

namespace {

using Feedback = ApplyToast::Feedback;
using Notice = ApplyToast::Notice;
using Message = ApplyToast::Message;

TEST(ApplyToast, feedbackTakesPrecedenceOverTheNotice)
{
    // The last row shows that the presence of the feedback, not its text, decides: an empty text
    // still yields a message.
    const struct {
        const char* name;
        std::optional<Feedback> feedback;
        std::optional<Notice> notice;
        std::optional<Message> expected;
    } cases[] = {
        { "nothing", std::nullopt, std::nullopt, std::nullopt },
        { "applied", Feedback { "Appliqué", true }, std::nullopt, Message { "Appliqué", true } },
        { "failed", Feedback { "Échec", false }, std::nullopt, Message { "Échec", false } },
        { "feedback over notice", Feedback { "Appliqué", true }, Notice { "Dossier ajouté", false },
            Message { "Appliqué", true } },
        { "failed feedback over notice", Feedback { "Échec", false }, Notice { "Dossier ajouté", false },
            Message { "Échec", false } },
        { "notice", std::nullopt, Notice { "Dossier ajouté", false }, Message { "Dossier ajouté", true } },
        { "error notice", std::nullopt, Notice { "Activation incomplète : x", true },
            Message { "Activation incomplète : x", false } },
        { "empty feedback text still shows", Feedback { "", true }, std::nullopt, Message { "", true } },
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ApplyToast::currentMessage(row.feedback, row.notice), row.expected);
    }
}

TEST(ApplyToast, showsTheFeedbackThenTheNoticeThenNothing)
{
    ApplyToast toast;
    EXPECT_TRUE(toast.isHidden());
    // Hidden with nothing to show, the toast asks for no space.
    EXPECT_EQ(toast.sizeHint(), QSize(0, 0));

    toast.setNotice(Notice { QStringLiteral("Dossier ajouté"), false });
    toast.setFeedback(Feedback { QStringLiteral("Photoshop : non lancé"), false });
    EXPECT_FALSE(toast.isHidden());
    EXPECT_EQ(toast.text(), QStringLiteral("Photoshop : non lancé"));
    // The symbol follows the shown message: failed feedback gets the warning triangle, and the
    // plain notice gets the check mark.
    EXPECT_EQ(toast.symbol(), QStringLiteral("exclamationmark.triangle.fill"));

    toast.setFeedback(std::nullopt);
    EXPECT_EQ(toast.text(), QStringLiteral("Dossier ajouté"));
    EXPECT_EQ(toast.symbol(), QStringLiteral("checkmark.circle.fill"));

    toast.setNotice(std::nullopt);
    EXPECT_TRUE(toast.isHidden());
    EXPECT_EQ(toast.sizeHint(), QSize(0, 0));
}

TEST(ApplyToast, longTextWrapsWithinTheMaximumWidth)
{
    ApplyToast toast;
    toast.setNotice(Notice { QStringLiteral("Court"), false });
    const QSize shortSize = toast.sizeHint();
    EXPECT_LT(shortSize.width(), ApplyToast::kMaxWidth);

    QString longText;
    // Thirty copies of this 22-character phrase make 660 characters, far too wide for one line, so
    // the text must wrap.
    for (int i = 0; i < 30; ++i)
        longText += QStringLiteral("Activation incomplète ");
    toast.setNotice(Notice { longText, true });
    const QSize longSize = toast.sizeHint();
    EXPECT_LE(longSize.width(), ApplyToast::kMaxWidth);
    // Wrapping uses nearly the full width, staying within 40 pixels of kMaxWidth, and the toast
    // grows more than two lines taller than the short one.
    EXPECT_GT(longSize.width(), ApplyToast::kMaxWidth - 40);
    EXPECT_GT(longSize.height(), shortSize.height() + 2 * QFontMetrics(toast.font()).height());
    // The bottom margin is part of the toast.
    EXPECT_GE(longSize.height() - ApplyToast::kBottomMargin, 2 * ApplyToast::kVerticalInset);
}

TEST(IndexingView, barShowsTheProgressAndTheMessageIsVerbatim)
{
    // barValue maps progress onto 0 to 1000 with clamping: 0.5 gives 500, 0.0004 gives 0 since 0.4
    // is below one step, 1.5 gives 1000, and -0.2 and NaN give 0.
    const struct {
        double progress;
        int bar;
    } cases[] = {
        { 0.0, 0 },
        { 1.0, 1000 },
        { 0.5, 500 },
        { 0.0004, 0 },
        { 1.5, 1000 },
        { -0.2, 0 },
        { std::numeric_limits<double>::quiet_NaN(), 0 },
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.progress);
        EXPECT_EQ(IndexingView::barValue(row.progress), row.bar);
    }

    IndexingView view;
    view.setProgress(0.25);
    EXPECT_EQ(view.progressBar()->value(), 250);
    view.setProgress(1.2);
    // progress() keeps 1.2 as given; only the bar is clamped to its maximum.
    EXPECT_DOUBLE_EQ(view.progress(), 1.2);
    EXPECT_EQ(view.progressBar()->value(), view.progressBar()->maximum());

    view.setMessage(QStringLiteral("Analyse 12 / 2800 <b>"));
    const auto labels = view.findChildren<QLabel*>();
    const auto shown = std::find_if(labels.begin(), labels.end(),
        [](QLabel* label) { return label->text() == QStringLiteral("Analyse 12 / 2800 <b>"); });
    ASSERT_NE(shown, labels.end());
    // Plain text format makes "<b>" appear literally instead of as markup.
    EXPECT_EQ((*shown)->textFormat(), Qt::PlainText);
    view.setMessage(QString());
    EXPECT_EQ(view.message(), QString());
}

} // namespace
