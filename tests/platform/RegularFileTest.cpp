// Files from the user's folders, the data folder and the runtime folder are opened without waiting and
// read only when they are regular files: a FIFO in a font's or a cache's place used to hold the reading
// thread for ever (and a quit that waited for that thread).
#include "platform/RegularFile.h"
#include "platform/DataFile.h"
#include "platform/FontFace.h"
#include "platform/ProcessFontRegistry.h"
#include "platform/Sha256.h"

#include "Eventually.h"
#include "FifoReads.h"
#include "Sandbox.h"

#include <gtest/gtest.h>

#include <QCoro/QCoroTask>

#include <QDir>
#include <QFile>
#include <QTest>

namespace {

QCoro::Task<> registerAndNote(
    ProcessFontRegistry& registry, QString path, QList<FontRegistry::Error>* errors, bool* done)
{
    // A named list: GCC 12 cannot keep an initializer list across a co_await.
    const QStringList paths { path };
    *errors = co_await registry.registerFiles(paths);
    *done = true;
}

} // namespace

TEST(RegularFile, opensRegularFilesAndRefusesAnythingElseAtOnce)
{
    Sandbox sandbox;
    const QString file = sandbox.path(QStringLiteral("file.bin"));
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::WriteOnly));
    written.write("twelve bytes");
    written.close();
    const QString fifo = sandbox.path(QStringLiteral("pipe"));
    ASSERT_TRUE(makeFifo(fifo));
    const QString link = sandbox.path(QStringLiteral("link"));
    ASSERT_TRUE(QFile::link(file, link));

    RegularFile opened = RegularFile::open(file);
    ASSERT_TRUE(opened.isOpen());
    EXPECT_EQ(opened.size(), 12);
    EXPECT_EQ(opened.readAll(100), QByteArray("twelve bytes"));
    EXPECT_FALSE(RegularFile::open(file).readAll(11));

    const struct {
        QString path;
        RegularFile::Links links;
        RegularFile::Status status;
    } cases[] = {
        { fifo, RegularFile::Links::follow, RegularFile::Status::notRegular },
        { sandbox.root(), RegularFile::Links::follow, RegularFile::Status::notRegular },
        { QStringLiteral("/dev/null"), RegularFile::Links::follow, RegularFile::Status::notRegular },
        { sandbox.path(QStringLiteral("missing")), RegularFile::Links::follow, RegularFile::Status::missing },
        { link, RegularFile::Links::follow, RegularFile::Status::opened },
        { link, RegularFile::Links::refuse, RegularFile::Status::failed },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const RegularFile refused = RegularFile::open(c.path, c.links);
        EXPECT_EQ(refused.status(), c.status);
        EXPECT_EQ(refused.isOpen(), c.status == RegularFile::Status::opened);
        if (c.status == RegularFile::Status::notRegular) {
            EXPECT_EQ(refused.error(), QStringLiteral("ce n'est pas un fichier ordinaire"));
        }
    }
}

// Every reader of such files, given a FIFO: each answers at once, with nothing read.
TEST(RegularFile, noReaderWaitsOnAFifo)
{
    Sandbox sandbox;
    const QString fifo = sandbox.path(QStringLiteral("font.ttf"));
    ASSERT_TRUE(makeFifo(fifo));
    const struct {
        const char* what;
        std::function<bool()> readsNothing;
    } readers[] = {
        { "a file's SHA-256", [&] { return !Sha256::ofFile(fifo); } },
        { "a font face",
            [&] {
                return !FontFace::open(FaceLocation { fifo, 0 }) && FontFace::memberCount(fifo) == 0;
            } },
        { "a data file", [&] { return DataFile::read(fifo, 1000).isUnreadable(); } },
    };
    for (const auto& reader : readers) {
        SCOPED_TRACE(reader.what);
        bool nothing = false;
        EXPECT_TRUE(endsWithoutWaiting(fifo, [&] { nothing = reader.readsNothing(); }));
        EXPECT_TRUE(nothing);
    }

    // The watched folders' files are registered for this process through fontconfig, which opens them as
    // they are: a FIFO is refused before, and said so.
    ProcessFontRegistry registry;
    QList<FontRegistry::Error> errors;
    bool registered = false;
    QCoro::Task<> registering = registerAndNote(registry, fifo, &errors, &registered);
    const bool inTime = QTest::qWaitFor([&] { return registered; }, kEventuallyMs);
    while (!registered) {
        releaseFifo(fifo);
        QTest::qWait(10);
    }
    QCoro::waitFor(std::move(registering));
    EXPECT_TRUE(inTime);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors.first().description, QStringLiteral("« font.ttf » n'est pas un fichier ordinaire."));
    EXPECT_TRUE(registry.files().isEmpty());
}
