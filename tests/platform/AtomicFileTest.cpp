#include "platform/AtomicFile.h"

#include "FileContents.h"
#include "Sandbox.h"
#include "SmallFileSystem.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

#include <sys/stat.h>

namespace {

using Step = AtomicFile::Failure::Step;

void put(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// The real calls, but one step fails as the disk would: a write takes half of what it is given and then
// refuses the rest, a flush or a close reports the error the disk kept back, a rename is refused.
class FailingSteps final : public AtomicFile::Steps {
public:
    FailingSteps(Step step, int error)
        : m_step(step)
        , m_error(error)
    {
    }

    int open(const QByteArray& path, int flags, mode_t mode) override
    {
        return fail(Step::open) ? -1 : Steps::open(path, flags, mode);
    }
    ssize_t write(int descriptor, const char* data, size_t size) override
    {
        if (m_step != Step::write)
            return Steps::write(descriptor, data, size);
        if (m_halfWritten || size < 2)
            return fail(Step::write) ? -1 : 0;
        m_halfWritten = true;
        return Steps::write(descriptor, data, size / 2);
    }
    int fsync(int descriptor) override { return fail(Step::sync) ? -1 : Steps::fsync(descriptor); }
    int close(int descriptor) override
    {
        // The descriptor goes whatever close answers.
        const int result = Steps::close(descriptor);
        return fail(Step::close) ? -1 : result;
    }
    int rename(const QByteArray& from, const QByteArray& to) override
    {
        return fail(Step::rename) ? -1 : Steps::rename(from, to);
    }
    int fsyncFolder(const QByteArray& folder) override
    {
        return fail(Step::syncFolder) ? -1 : Steps::fsyncFolder(folder);
    }

private:
    bool fail(Step step)
    {
        if (step != m_step)
            return false;
        errno = m_error;
        return true;
    }

    Step m_step;
    int m_error;
    bool m_halfWritten = false;
};

QStringList entriesOf(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

} // namespace

// QSaveFile::commit() of Qt 6.4 answered true after its flush failed on a full disk and put an empty file in
// the previous one's place. Whatever step fails, the previous file is byte for byte as it was (or still
// absent), nothing is left beside it, and the failure names its step and the disk's reason.
TEST(AtomicFile, aFailedStepLeavesThePreviousFileByteIdentical)
{
    struct Case {
        Step step;
        int error;
        QString reason;
    };
    const Case cases[] = {
        { Step::open, ENOSPC, QStringLiteral("plus de place sur le disque") },
        { Step::write, ENOSPC, QStringLiteral("plus de place sur le disque") },
        { Step::write, EDQUOT, QStringLiteral("plus de place sur le disque") },
        { Step::sync, ENOSPC, QStringLiteral("plus de place sur le disque") },
        { Step::sync, EIO, QString::fromLocal8Bit(strerror(EIO)) },
        { Step::close, ENOSPC, QStringLiteral("plus de place sur le disque") },
        { Step::rename, EXDEV, QString::fromLocal8Bit(strerror(EXDEV)) },
    };
    const QByteArray previous = "{\n  \"entries\" : [\n    \"previous\"\n  ]\n}";
    const QByteArray next(64 * 1024, 'n');
    for (const Case& c : cases) {
        for (const bool existed : { true, false }) {
            SCOPED_TRACE(testing::Message()
                << "step " << int(c.step) << ", errno " << c.error << (existed ? ", over a file" : ", no file before"));
            Sandbox sandbox;
            const QString folder = sandbox.path(QStringLiteral("data"));
            QDir().mkpath(folder);
            const QString path = folder + QStringLiteral("/activation.json");
            if (existed)
                put(path, previous);
            FailingSteps steps(c.step, c.error);
            const std::optional<AtomicFile::Failure> failure = AtomicFile::write(path, next, steps);
            ASSERT_TRUE(failure);
            EXPECT_EQ(failure->step, c.step);
            EXPECT_EQ(failure->error, c.error);
            EXPECT_TRUE(failure->keptPrevious());
            EXPECT_EQ(failure->isNoSpace(), c.error == ENOSPC || c.error == EDQUOT);
            EXPECT_EQ(failure->reason(), c.reason);
            EXPECT_EQ(QFileInfo::exists(path), existed);
            if (existed) {
                EXPECT_EQ(bytesOf(path), previous);
            }
            EXPECT_EQ(entriesOf(folder), existed ? QStringList { QStringLiteral("activation.json") } : QStringList {});
        }
    }
}

// The new file has its name when only the flush of the folder failed: said, and told apart.
TEST(AtomicFile, aFailedFlushOfTheFolderSaysThePreviousFileIsGone)
{
    Sandbox sandbox;
    const QString path = sandbox.path(QStringLiteral("settings.json"));
    put(path, "old");
    FailingSteps steps(Step::syncFolder, EIO);
    const std::optional<AtomicFile::Failure> failure = AtomicFile::write(path, "new", steps);
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->step, Step::syncFolder);
    EXPECT_FALSE(failure->keptPrevious());
    EXPECT_EQ(bytesOf(path), QByteArrayLiteral("new"));
}

TEST(AtomicFile, aWriteKeepsTheFilesPermissionsAndALinksPlace)
{
    Sandbox sandbox;
    const QString target = sandbox.path(QStringLiteral("dotfiles/Glyphora.json"));
    QDir().mkpath(QFileInfo(target).absolutePath());
    put(target, "old");
    ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0640), 0);
    const QString link = sandbox.path(QStringLiteral("Glyphora.json"));
    ASSERT_TRUE(QFile::link(target, link));

    ASSERT_FALSE(AtomicFile::write(link, "new"));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(bytesOf(target), QByteArrayLiteral("new"));
    struct stat info { };
    ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(entriesOf(QFileInfo(target).absolutePath()), QStringList { QStringLiteral("Glyphora.json") });
}

// The real thing: a file system filled to its last page refuses the new bytes, and the previous file stays.
TEST(AtomicFile, aFullDiskLeavesThePreviousFileByteIdentical)
{
    Sandbox sandbox;
    SmallFileSystem disk(sandbox.path(QStringLiteral("full")), 256 * 1024);
    GLYPHORA_SKIP_UNLESS_MOUNTED(disk);
    const QString path = disk.folder() + QStringLiteral("/migration-manifest.json");
    const QByteArray previous(3000, 'p');
    ASSERT_FALSE(AtomicFile::write(path, previous));
    ASSERT_TRUE(disk.fill());

    for (const QByteArray& next : { QByteArray(1, 'n'), QByteArray(100 * 1024, 'n') }) {
        const std::optional<AtomicFile::Failure> failure = AtomicFile::write(path, next);
        ASSERT_TRUE(failure);
        EXPECT_TRUE(failure->isNoSpace());
        EXPECT_EQ(failure->reason(), QStringLiteral("plus de place sur le disque"));
        EXPECT_EQ(bytesOf(path), previous);
        EXPECT_EQ(entriesOf(disk.folder()),
            QStringList({ QStringLiteral(".filler"), QStringLiteral("migration-manifest.json") }));
    }
    disk.freeSpace();
    ASSERT_FALSE(AtomicFile::write(path, "new"));
    EXPECT_EQ(bytesOf(path), QByteArrayLiteral("new"));
}
