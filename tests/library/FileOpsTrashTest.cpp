#include "library/FileOps.h"
#include "platform/Paths.h"
#include "platform/SystemError.h"

#include "Bounded.h"
#include "FileContents.h"
#include "Sandbox.h"
#include "SmallFileSystem.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <optional>

namespace {

bool placeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush();
}

QString userTrash(const QString& topdir)
{
    return topdir + QStringLiteral("/.Trash-") + QString::number(::getuid());
}

// A Trash that takes no new record: the move answers the system's reason at once and the file stays,
// byte for byte, with no record left behind. It used to try new names for ever on such a volume, or to
// leave a record with nothing in it when only the bytes had run out.
TEST(FileOps, aMoveToATrashThatRefusesAnswersAndTheFileStays_itSpunForEver)
{
    struct Case {
        const char* name;
        bool trashMade; // the volume's own trash folder is there before the volume refuses
        std::function<bool(SmallFileSystem&)> refuse;
        int error;
    };
    const Case cases[] = {
        { "no inode left for the record", true, [](SmallFileSystem& disk) { return disk.takeEveryInode(); }, ENOSPC },
        { "no byte left for the record", true, [](SmallFileSystem& disk) { return disk.fill(); }, ENOSPC },
        { "a read-only volume with its trash", true, [](SmallFileSystem& disk) { return disk.makeReadOnly(); }, EROFS },
        { "a read-only volume without a trash", false, [](SmallFileSystem& disk) { return disk.makeReadOnly(); },
            EROFS },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sandbox sandbox;
        SmallFileSystem disk(sandbox.path(QStringLiteral("volume")), 256 * 1024, 64);
        GLYPHORA_SKIP_UNLESS_MOUNTED(disk);
        const QString font = disk.folder() + QStringLiteral("/Library/Kept.otf");
        ASSERT_TRUE(placeFile(font, "kept"));
        const QString trash = userTrash(disk.folder());
        if (c.trashMade) {
            ASSERT_TRUE(QDir().mkpath(trash + QStringLiteral("/files")));
            ASSERT_TRUE(QDir().mkpath(trash + QStringLiteral("/info")));
        }
        ASSERT_TRUE(c.refuse(disk));

        FileOps::Outcome moved;
        {
            Bounded bounded(std::chrono::seconds(60));
            moved = FileOps::real().moveToTrash(font);
        }
        EXPECT_FALSE(moved.ok);
        EXPECT_EQ(moved.error, systemErrorText(c.error));
        EXPECT_EQ(bytesOf(font), "kept");
        EXPECT_TRUE(QDir(trash + QStringLiteral("/info")).isEmpty());
    }
}

// Where the Trash works, the item goes where every file manager looks for it, with the record they read:
// the user's own trash on the data folder's volume (the whole path), the volume's own elsewhere (the path
// from the volume's top), a sticky ".Trash" an administrator made taking precedence. A second item of the
// same name takes the next free name.
TEST(FileOps, aMoveToAWorkingTrashRecordsWhereTheItemWas)
{
    enum class Where { home, volume, sharedVolumeTrash };
    const Where cases[] = { Where::home, Where::volume, Where::sharedVolumeTrash };
    for (const Where where : cases) {
        SCOPED_TRACE(int(where));
        Sandbox sandbox;
        std::optional<SmallFileSystem> disk;
        QString top = Paths::dataHome();
        QString trash = Paths::dataHome() + QStringLiteral("/Trash");
        if (where != Where::home) {
            disk.emplace(sandbox.path(QStringLiteral("volume")), 256 * 1024);
            GLYPHORA_SKIP_UNLESS_MOUNTED(*disk);
            top = disk->folder();
            trash = userTrash(top);
        }
        if (where == Where::sharedVolumeTrash) {
            ASSERT_TRUE(QDir().mkpath(top + QStringLiteral("/.Trash")));
            ASSERT_EQ(::chmod(QFile::encodeName(top + QStringLiteral("/.Trash")).constData(), 01777), 0);
            trash = top + QStringLiteral("/.Trash/") + QString::number(::getuid());
        }
        const QString font = top + QStringLiteral("/Sous dossier/Été.otf");
        for (const QByteArray& bytes : { QByteArray("first"), QByteArray("second") }) {
            ASSERT_TRUE(placeFile(font, bytes));
            ASSERT_TRUE(FileOps::real().moveToTrash(font));
            EXPECT_FALSE(QFileInfo::exists(font));
        }
        EXPECT_EQ(bytesOf(trash + QStringLiteral("/files/Été.otf")), "first");
        EXPECT_EQ(bytesOf(trash + QStringLiteral("/files/Été.otf-0001")), "second");
        const QString recordedPath = where == Where::home
            ? QStringLiteral("%1/Sous%20dossier/%C3%89t%C3%A9.otf").arg(top)
            : QStringLiteral("Sous%20dossier/%C3%89t%C3%A9.otf");
        for (const QString& name : { QStringLiteral("Été.otf"), QStringLiteral("Été.otf-0001") }) {
            const QString record
                = QString::fromUtf8(bytesOf(trash + QStringLiteral("/info/") + name + QStringLiteral(".trashinfo")));
            const QRegularExpressionMatch match
                = QRegularExpression(QStringLiteral("^\\[Trash Info\\]\nPath=(.*)\nDeletionDate=(.*)\n$"))
                      .match(record);
            ASSERT_TRUE(match.hasMatch()) << record.toStdString();
            EXPECT_EQ(match.captured(1), recordedPath);
            EXPECT_TRUE(QDateTime::fromString(match.captured(2), QStringLiteral("yyyy-MM-ddTHH:mm:ss")).isValid());
        }
        // Owner-only: other users must not read what was thrown away.
        struct stat info { };
        ASSERT_EQ(::stat(QFile::encodeName(trash).constData(), &info), 0);
        EXPECT_EQ(info.st_mode & 077, 0u);
    }
}

} // namespace
