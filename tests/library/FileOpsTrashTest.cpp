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

// A folder another user made, open to all, to receive what the user throws away.
bool plantFolder(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    return QDir().mkpath(path) && ::chown(native.constData(), 65534, 65534) == 0
        && ::chmod(native.constData(), 0777) == 0;
}

bool isEmptyFolder(const QString& path)
{
    return QFileInfo(path).isDir()
        && QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).isEmpty();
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

// A volume whose top folder others may write can hold a Trash folder another user planted: a link in place of
// the user's ".Trash-$uid" (to a folder of the same volume or of another file system), a "files" link inside
// it, a ".Trash-$uid" of another owner open to all, a link as the user's folder in a sticky ".Trash"; the same
// for the home Trash. The item and its record, which holds where the item was, went there. Now that Trash is
// unusable: the item stays, the answer names the folder, and nothing is written where the links lead.
TEST(FileOps, aMoveToATrashAnotherUserPlantedLeavesTheItemAndWritesNothingThere_mendedFilesWentToTheirFolder)
{
    const QString uid = QString::number(::getuid());
    struct Case {
        const char* name;
        bool onVolume; // the item lies on a volume of its own, else beside the data folder
        // Plants the folder from the Trash's parent folder; answers the Trash folder the answer names.
        std::function<QString(const QString& top, const QString& planted)> plant;
        const char* says;
    };
    const Case cases[] = {
        { "the volume's Trash a link to a folder of the volume", true,
            [&](const QString& top, const QString&) {
                const QString planted = top + QStringLiteral("/.partage");
                EXPECT_TRUE(plantFolder(planted));
                EXPECT_TRUE(QFile::link(planted, userTrash(top)));
                return userTrash(top);
            },
            "« %1 » est un lien symbolique" },
        { "the volume's Trash a link to another file system", true,
            [&](const QString& top, const QString& planted) {
                EXPECT_TRUE(QFile::link(planted, userTrash(top)));
                return userTrash(top);
            },
            "« %1 » est un lien symbolique" },
        { "a files link inside the volume's Trash", true,
            [&](const QString& top, const QString& planted) {
                EXPECT_TRUE(QDir().mkpath(userTrash(top)));
                EXPECT_TRUE(QFile::link(planted, userTrash(top) + QStringLiteral("/files")));
                return userTrash(top) + QStringLiteral("/files");
            },
            "« %1 » est un lien symbolique" },
        { "the volume's Trash owned by another user and open to all", true,
            [&](const QString& top, const QString&) {
                EXPECT_TRUE(plantFolder(userTrash(top)));
                return userTrash(top);
            },
            "« %1 » appartient à un autre utilisateur" },
        { "a link as the user's folder in a sticky .Trash", true,
            [&](const QString& top, const QString& planted) {
                const QString shared = top + QStringLiteral("/.Trash");
                EXPECT_TRUE(QDir().mkpath(shared));
                EXPECT_EQ(::chmod(QFile::encodeName(shared).constData(), 01777), 0);
                EXPECT_TRUE(QFile::link(planted, shared + QLatin1Char('/') + uid));
                return shared + QLatin1Char('/') + uid;
            },
            "« %1 » est un lien symbolique" },
        { "the home Trash a link", false,
            [&](const QString& top, const QString& planted) {
                EXPECT_TRUE(QFile::link(planted, top + QStringLiteral("/Trash")));
                return top + QStringLiteral("/Trash");
            },
            "« %1 » est un lien symbolique" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sandbox sandbox;
        std::optional<SmallFileSystem> disk;
        QString top = Paths::dataHome();
        if (c.onVolume) {
            disk.emplace(sandbox.path(QStringLiteral("volume")), 256 * 1024);
            GLYPHORA_SKIP_UNLESS_MOUNTED(*disk);
            top = disk->folder();
        }
        const QString elsewhere = sandbox.path(QStringLiteral("ailleurs"));
        ASSERT_TRUE(plantFolder(elsewhere));
        const QString font = top + QStringLiteral("/Library/Gardée.otf");
        ASSERT_TRUE(placeFile(font, "kept"));
        const QString named = c.plant(top, elsewhere);

        const FileOps::Outcome moved = FileOps::real().moveToTrash(font);
        EXPECT_FALSE(moved.ok);
        EXPECT_EQ(moved.error.toStdString(), QString::fromUtf8(c.says).arg(Paths::displayPath(named)).toStdString());
        EXPECT_EQ(bytesOf(font), "kept");
        EXPECT_TRUE(isEmptyFolder(elsewhere));
        const QFileInfo trash(named);
        EXPECT_TRUE(isEmptyFolder(trash.isSymLink() ? trash.symLinkTarget() : named));
    }
}

} // namespace
