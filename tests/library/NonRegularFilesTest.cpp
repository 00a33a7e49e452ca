// The files the mover and the duplicate scan read come from the user's folders: a FIFO among them (or
// put in a listed file's place) held the move or the scan, its busy lock, and a quit waiting for it, for
// ever. Each read now answers at once, and says why.
#include "library/DuplicateScanner.h"
#include "library/FileOps.h"
#include "library/MigrationManifest.h"

#include "FifoReads.h"
#include "Sandbox.h"

#include <gtest/gtest.h>

#include <QFileInfo>

TEST(NonRegularFiles, theMoverAndTheDuplicateScanNeverWaitOnAFifo)
{
    Sandbox sandbox;
    const QString fifo = sandbox.path(QStringLiteral("Font.ttf"));
    ASSERT_TRUE(makeFifo(fifo));

    std::optional<QString> moverHash = QStringLiteral("?");
    EXPECT_TRUE(endsWithoutWaiting(fifo, [&] { moverHash = MigrationManifest::hash(fifo); }));
    EXPECT_FALSE(moverHash);

    QList<std::optional<QString>> scanHashes;
    EXPECT_TRUE(endsWithoutWaiting(fifo, [&] { scanHashes = DuplicateScanner::hashFiles({ fifo }); }));
    EXPECT_EQ(scanHashes, QList<std::optional<QString>> { std::nullopt });

    const QString copy = sandbox.path(QStringLiteral("Copy.ttf"));
    FileOps::Outcome copied;
    EXPECT_TRUE(endsWithoutWaiting(fifo, [&] { copied = FileOps::real().copy(fifo, copy); }));
    EXPECT_FALSE(copied.ok);
    EXPECT_EQ(copied.error, QStringLiteral("ce n'est pas un fichier ordinaire"));
    EXPECT_FALSE(QFileInfo::exists(copy));
}
