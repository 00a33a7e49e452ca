// How the diagnostics find windows, fields, lists and hover anchors, and how a capture reports each of
// its failures (through a fake capture service) or writes its PNG (through the real one, offscreen).
#include "ui/diagnostics/WindowSnapshot.h"

#include "diagnostics/DiagnosticText.h"
#include "diagnostics/SideFiles.h"
#include "ui/diagnostics/QtWindowCapture.h"
#include "ui/diagnostics/WindowCapture.h"
#include "ui/widgets/HoverAnchor.h"
#include "ui/widgets/HoverHelp.h"
#include "ui/widgets/HoverHelpPanel.h"

#include "FakeScheduler.h"
#include "FileContents.h"
#include "Sandbox.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTreeView>
#include <QWindow>

#include <memory>

namespace {

// Creates a line edit owned by `parent` and named so that results can be checked by
// `objectName()`. A placeholder is set only when one is given, so `std::nullopt` leaves the field
// with none at all.
QLineEdit* field(QWidget* parent, const std::optional<QString>& placeholder, const QString& name)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    if (placeholder)
        edit->setPlaceholderText(*placeholder);
    return edit;
}

// Pre-order means children are searched before later siblings. `hidden` is created before `second`
// with the same placeholder, so the search returns `hidden`. That shows hidden widgets are
// searched and that the first match wins.
TEST(WindowSnapshotWalk, searchesPreOrderIncludingHiddenViewsButNotChildWindows)
{
    QWidget root;
    auto* first = new QWidget(&root);
    auto* hidden = field(first, QStringLiteral("Rechercher"), "hidden");
    hidden->hide();
    field(first, QStringLiteral("Rechercher"), "second");
    field(first, std::nullopt, "noPlaceholder");
    auto* empty = field(&root, QString(QLatin1String("")), "empty");
    // The tree view comes before the list view in pre-order. `tableView` returns this one, not the
    // `QListView` created after it.
    auto* list = new QTreeView(&root);
    new QListView(&root);
    // A window of its own inside the tree: never searched.
    auto* tool = new QWidget(&root, Qt::Tool);
    // The `Qt::Tool` parent makes its own window. This placeholder is therefore not found from
    // `root`.
    field(tool, QStringLiteral("Outil"), "inTool");
    auto* toolList = new QListView(tool);

    EXPECT_EQ(WindowSnapshot::textField("Rechercher", &root), hidden);
    // The match is case-sensitive: the lower-case query finds nothing.
    EXPECT_EQ(WindowSnapshot::textField("rechercher", &root), nullptr);
    EXPECT_EQ(WindowSnapshot::textField("Outil", &root), nullptr);
    // Qt keeps no empty placeholder apart from none, so an empty text finds no field.
    EXPECT_EQ(empty->placeholderText(), QString());
    EXPECT_EQ(WindowSnapshot::textField("", &root), nullptr);
    EXPECT_EQ(WindowSnapshot::tableView(&root), list);
    // Started from the tool window itself, the search does enter it. Only windows below the
    // starting widget are left out.
    EXPECT_EQ(WindowSnapshot::tableView(tool), toolList);
    EXPECT_FALSE(WindowSnapshot::walk(&root).contains(tool));

    // Canonically equal texts match, other accents do not.
    field(&root,
        QString::fromUtf8("Cre\xCC\x81"
                          "er"),
        "decomposed");
    EXPECT_EQ(WindowSnapshot::textField(QString::fromUtf8("Cr\xC3\xA9"
                                                          "er"),
                  &root)
                  ->objectName(),
        "decomposed");
    // Dropping the accent finds nothing, so matching does not strip accents.
    EXPECT_EQ(WindowSnapshot::textField("Creer", &root), nullptr);
}

// Members are destroyed in reverse order of declaration. `root` goes first, deleting its buttons
// while the hover panel they are attached to still exists. `panel` is built from `scheduler`,
// which is declared before it.
class AnchorTest : public ::testing::Test {
protected:
    AnchorTest() { root.setGeometry(50, 50, 400, 300); }

    // The button's geometry is in its parent's coordinates. Hover help with the title and an empty
    // body is attached to the shared panel, and that is what makes the button an anchor.
    QWidget* control(QWidget* parent, const QRect& geometry, const QString& title)
    {
        auto* widget = new QPushButton(title, parent);
        widget->setGeometry(geometry);
        HoverHelp::attachVerbatim(widget, title, QString(), &panel);
        return widget;
    }

    // Gives back the retained anchor's title, or "aucune" when there is none, so each table row
    // compares plain strings.
    QString retained(const QPointF& point)
    {
        HoverAnchor* anchor = WindowSnapshot::anchorAt(&root, point);
        return anchor ? anchor->title() : QStringLiteral("aucune");
    }

    FakeScheduler scheduler;
    HoverHelpPanel panel { scheduler };
    QWidget root;
};

// `inner` sits at (20, 20) inside `outer` at (10, 10). In root coordinates it therefore spans x 30
// to 80 and y 30 to 60. The rectangles are half-open: x = 79.9 is inside, x = 80 is not. Likewise,
// `outer` spans x 10 to 210, so 209.5 is inside and 210 is not.
TEST_F(AnchorTest, smallestAnchorUnderThePointWinsAndTheFirstOfEqualOnes)
{
    QWidget* outer = control(&root, QRect(10, 10, 200, 100), "outer");
    control(outer, QRect(20, 20, 50, 30), "inner");
    control(&root, QRect(250, 10, 40, 40), "left twin");
    control(&root, QRect(250, 10, 40, 40), "right twin");
    root.show();

    const struct {
        QPointF point;
        const char* anchor;
    } cases[] = {
        { { 40, 40 }, "inner" }, // inside both: the nested smaller one
        { { 30, 30 }, "inner" }, // the inner one's top-left corner belongs to it
        { { 79.9, 40 }, "inner" },
        { { 80, 40 }, "outer" }, // its right edge does not
        { { 15, 15 }, "outer" },
        { { 209.5, 60 }, "outer" },
        { { 210, 60 }, "aucune" },
        { { 260, 20 }, "left twin" }, // equal areas: the first met
        { { 5, 5 }, "aucune" },
    };
    for (const auto& row : cases)
        EXPECT_EQ(retained(row.point), row.anchor) << row.point.x() << "," << row.point.y();

    // The rectangles are listed in creation order and in root coordinates, which is why `inner`
    // shows as (30, 30). `crochet=true` once `root` has been shown.
    EXPECT_EQ(WindowSnapshot::anchorReport(&root, QPointF(40, 40)),
        "ancres=4 point=(40.0, 40.0)\n"
        "  (10.0, 10.0, 200.0, 100.0)\n"
        "  (30.0, 30.0, 50.0, 30.0)\n"
        "  (250.0, 10.0, 40.0, 40.0)\n"
        "  (250.0, 10.0, 40.0, 40.0)\n"
        "retenue=(30.0, 30.0, 50.0, 30.0) crochet=true");
}

TEST_F(AnchorTest, reportWithoutAnchorsHasThreeLines)
{
    root.show();
    // With no anchors the listing section is one empty line, between the header and the result
    // line.
    EXPECT_EQ(WindowSnapshot::anchorReport(&root, QPointF(5, 7.5)),
        "ancres=0 point=(5.0, 7.5)\n\nretenue=aucune crochet=false");
}

// Anchor i starts at x = 7·i and is 6 wide. The report keeps 40 rectangles: the header, 40 lines
// and the result line make 42. Index 40 is anchor 39, at 39·7 = 273. The point (1, 1) falls in
// anchor 0.
TEST_F(AnchorTest, reportListsFortyOfFiftyAnchors)
{
    for (int i = 0; i < 50; ++i)
        control(&root, QRect(i * 7, 0, 6, 6), QString::number(i));
    // Never shown: the hook cannot act yet.
    const QStringList lines = WindowSnapshot::anchorReport(&root, QPointF(1, 1)).split('\n');
    ASSERT_EQ(lines.size(), 42);
    EXPECT_EQ(lines.first(), "ancres=50 point=(1.0, 1.0)");
    EXPECT_EQ(lines.at(40), "  (273.0, 0.0, 6.0, 6.0)");
    EXPECT_EQ(lines.last(), "retenue=(0.0, 0.0, 6.0, 6.0) crochet=false");
}

// A capture service whose answers the test sets.
class FakeCapture final : public WindowCapture {
public:
    // When set, this makes `windows()` fail with the given text.
    std::optional<QString> listingError;
    // When true, the real Qt listing is included, so the test's own window is found. When false,
    // only `extra` is listed.
    bool listsEverything = true;
    QList<Window> extra;
    std::optional<QString> grabError;
    QImage image { QSize(4, 3), QImage::Format_ARGB32 };
    // Each grab request as (window id, scale), recorded before any error is returned.
    QList<std::pair<quint64, qreal>> grabs;

    Listing windows() override
    {
        if (listingError)
            return { {}, listingError };
        Listing listing;
        if (listsEverything)
            listing = QtWindowCapture().windows();
        listing.windows += extra;
        return listing;
    }
    // The request is recorded before `grabError` is checked, so failed grabs are counted too.
    Image grab(const Window& window, qreal scale) override
    {
        grabs.append({ window.id, scale });
        if (grabError)
            return { {}, grabError };
        return { image, std::nullopt };
    }
};

class CaptureTest : public ::testing::Test {
protected:
    CaptureTest()
    {
        // The window is shown so that the capture has a visible main window to find.
        window.setGeometry(20, 30, 400, 300);
        window.show();
        output = sandbox.path("shot.png");
    }
    // Reads the error side file next to `output`. It reads as "<absent>" when no such file was
    // written, which the checks below rely on.
    QString error() const { return readText(SideFiles::path(output, "erreur.txt")); }

    Sandbox sandbox;
    QWidget window;
    FakeCapture capture;
    QString output;
};

TEST_F(CaptureTest, writesThePngOfTheMainWindowAtItsPixelRatio)
{
    capture.image.fill(Qt::red);
    WindowSnapshot::capture(output, capture);
    EXPECT_EQ(error(), "<absent>");
    ASSERT_EQ(capture.grabs.size(), 1);
    // One grab, of the main window at its device pixel ratio. The PNG keeps the fake image's 4×3
    // size.
    EXPECT_EQ(capture.grabs.first(), std::make_pair(WindowSnapshot::windowId(&window), window.devicePixelRatioF()));
    EXPECT_EQ(QImageReader(output).size(), QSize(4, 3));
}

// Each step reuses the same output path, and each failing capture rewrites the error text.
TEST_F(CaptureTest, eachFailureWritesItsOneText)
{
    const QString id = QString::number(WindowSnapshot::windowId(&window));
    capture.listingError = "acces refuse";
    WindowSnapshot::capture(output, capture);
    EXPECT_EQ(error(), "Capture impossible : acces refuse");

    capture.listingError.reset();
    capture.listsEverything = false;
    // Fields are id, layer, frame and title. Each listed window becomes "id rect title". The empty
    // title on window 8 leaves a trailing space.
    capture.extra = { { 7, 101, QRect(1, 2, 30, 20), "Bulle" }, { 8, 0, QRect(0, 0, 5, 5), QString() } };
    WindowSnapshot::capture(output, capture);
    EXPECT_EQ(error(),
        "Fenetre " + id
            + " absente de ScreenCaptureKit. Vues :\n7 (1.0, 2.0, 30.0, 20.0) Bulle\n8 (0.0, 0.0, 5.0, 5.0) ");

    capture.extra.clear();
    WindowSnapshot::capture(output, capture);
    // An empty listing still writes the header and its newline.
    EXPECT_EQ(error(), "Fenetre " + id + " absente de ScreenCaptureKit. Vues :\n");

    capture.listsEverything = true;
    capture.grabError = "rendu impossible";
    WindowSnapshot::capture(output, capture);
    EXPECT_EQ(error(), "Capture impossible : rendu impossible");
    EXPECT_FALSE(QFile::exists(output));

    // An image that cannot be encoded writes nothing at all.
    QFile::remove(SideFiles::path(output, "erreur.txt"));
    capture.grabError.reset();
    // A null image cannot be encoded as PNG. The error file was removed just before, so "<absent>"
    // proves that nothing was written.
    capture.image = QImage();
    WindowSnapshot::capture(output, capture);
    EXPECT_EQ(error(), "<absent>");
    EXPECT_FALSE(QFile::exists(output));

    // A PNG that cannot be written: the error names the file's failure.
    capture.image = QImage(QSize(2, 2), QImage::Format_RGB32);
    const QString folderAsFile = sandbox.path("folder.png");
    QDir().mkpath(folderAsFile);
    // This overload names the window to capture explicitly. The output path is a directory, so
    // writing the PNG fails.
    WindowSnapshot::capture(&window, folderAsFile, capture);
    EXPECT_TRUE(readText(SideFiles::path(folderAsFile, "erreur.txt")).startsWith("Capture impossible : "));

    // A folder that does not exist: the PNG and its error text both fail, silently.
    const QString nowhere = sandbox.path("nowhere/shot.png");
    // Both the PNG and its side file would go into a missing directory.
    WindowSnapshot::capture(nowhere, capture);
    EXPECT_FALSE(QFile::exists(nowhere));
    EXPECT_FALSE(QFile::exists(SideFiles::path(nowhere, "erreur.txt")));
}

TEST_F(CaptureTest, withoutAVisibleMainWindowListsEveryWindow)
{
    window.hide();
    // Processing events lets the hide take effect before the capture looks for a visible window.
    QApplication::processEvents();
    WindowSnapshot::capture(output, capture);
    const QString text = error();
    EXPECT_TRUE(text.startsWith("Aucune fenetre principale visible :\n")) << text.toStdString();
    EXPECT_TRUE(text.contains(QString::number(WindowSnapshot::windowId(&window)) + " main=true visible=false "
        + DiagnosticText::rect(window.windowHandle()->frameGeometry())))
        << text.toStdString();
    // Without a main window, nothing is grabbed.
    EXPECT_TRUE(capture.grabs.isEmpty());
}

TEST_F(CaptureTest, realCaptureDrawsTheWindowAtTheScaleAsked)
{
    QtWindowCapture real;
    const WindowCapture::Listing listing = real.windows();
    const auto listed = std::find_if(listing.windows.cbegin(), listing.windows.cend(),
        [this](const WindowCapture::Window& w) { return w.id == WindowSnapshot::windowId(&window); });
    ASSERT_NE(listed, listing.windows.cend());
    // A plain `QWidget` window is listed at the normal layer, with its frame geometry as the
    // frame.
    EXPECT_EQ(listed->layer, WindowCapture::kNormalLayer);
    EXPECT_EQ(listed->frame, window.frameGeometry());
    EXPECT_EQ(real.grab(*listed, 1.0).image.size(), QSize(400, 300));
    // The grabbed size is the logical size times the scale asked: 400×300 at 2.0 gives 800×600.
    EXPECT_EQ(real.grab(*listed, 2.0).image.size(), QSize(800, 600));
    // Id 0 names no window, so the grab reports an error instead of an image.
    EXPECT_TRUE(real.grab(WindowCapture::Window { 0, 0, {}, {} }, 1.0).error.has_value());

    WindowSnapshot::capture(output, real);
    // The full capture uses the device pixel ratio, as in the fake test above.
    const QSize expected = QSize(400, 300) * window.devicePixelRatioF();
    EXPECT_EQ(QImageReader(output).size(), expected);

    // Windows and dialogs map to layer 0, tools to 3, and tooltips and popups to 101, the layer
    // given to the "Bulle" entry above.
    EXPECT_EQ(QtWindowCapture::layer(Qt::Window), 0);
    EXPECT_EQ(QtWindowCapture::layer(Qt::Dialog), 0);
    EXPECT_EQ(QtWindowCapture::layer(Qt::Tool), 3);
    EXPECT_EQ(QtWindowCapture::layer(Qt::ToolTip), 101);
    EXPECT_EQ(QtWindowCapture::layer(Qt::Popup), 101);
}

} // namespace
