// A host's icon: the application's own when it is installed, its stand-in symbol otherwise, drawn without
// colour when dimmed.
#include "ui/host/HostAppIcon.h"

#include "HostFixture.h"

#include "bridge/HostApps.h"
#include "ui/widgets/Symbols.h"

#include <QImage>
#include <QPainter>

using namespace host_test;

namespace {

class HostAppIconTest : public HostFixture { };

// True as soon as one visible pixel has unequal channels: a red pixel (255, 0, 0) counts, a grey
// one (128, 128, 128) does not, and fully transparent pixels are skipped so an icon's empty margin
// never decides the answer.
bool hasColour(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.alpha() > 0 && (c.red() != c.green() || c.green() != c.blue()))
                return true;
        }
    }
    return false;
}

} // namespace

TEST_F(HostAppIconTest, installedApplicationsShowTheirIconOthersTheirSymbol)
{
    // A solid red icon for the installed path makes the application's own picture the only source
    // of colour the check below can find.
    QPixmap red(32, 32);
    red.fill(Qt::red);
    workspace.installed.insert(kResolveID, QStringLiteral("/opt/resolve/bin/resolve"));
    workspace.icons.insert(QStringLiteral("/opt/resolve/bin/resolve"), QIcon(red));

    HostAppIcon resolve(state->hostApps(), HostApp::davinciResolve, 16);
    EXPECT_FALSE(resolve.property(Symbols::kProperty).isValid());
    EXPECT_TRUE(hasColour(resolve.picture().toImage()));
    resolve.setDimmed(true);
    // Dimming has to turn that red to grey, since no coloured pixel may remain.
    EXPECT_FALSE(hasColour(resolve.picture().toImage()));
    EXPECT_EQ(resolve.size(), QSize(16, 16));

    // None of these four is in the workspace's installed map, so each is drawn from its symbol.
    for (const HostApp host : { HostApp::photoshop, HostApp::illustrator, HostApp::indesign, HostApp::afterEffects }) {
        SCOPED_TRACE(host.rawValue().toStdString());
        HostAppIcon icon(state->hostApps(), host, 16);
        const QString symbol = HostAppIcon::fallbackSymbol(host);
        EXPECT_EQ(icon.property(Symbols::kProperty).toString(), symbol);
        EXPECT_TRUE(Symbols::isKnown(symbol));
        EXPECT_FALSE(icon.picture().isNull());
    }
    // The symbols the apply panel shows must render at 16 pixels.
    for (const char* symbol : { "arrow.right.circle.fill", "exclamationmark.circle.fill", "movieclapper" })
        EXPECT_FALSE(Symbols::pixmap(QString::fromLatin1(symbol), 16).isNull()) << symbol;
}
