#pragma once

#include <QByteArray>
#include <QString>

// A real file system of a few pages, mounted over a folder (made when missing) for one test, so that a
// write meets a full disk where the program's own code runs, not where a seam stands for it: a tmpfs, which
// only root may mount. `mounted()` is false elsewhere, and the test skips. Unmounted when it goes, before
// the sandbox around it.
class SmallFileSystem {
public:
    // With `inodes`, the file system holds at most that many items (folders and files together).
    SmallFileSystem(const QString& folder, qint64 bytes, int inodes = 0);
    ~SmallFileSystem();
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;

    bool mounted() const { return m_mounted; }
    const QString& folder() const { return m_folder; }

    // Takes every free byte, to the last page, with one hidden file; true when the next byte of any file
    // is refused with ENOSPC.
    bool fill();
    // Gives them back.
    void freeSpace();
    // Takes every free inode with empty hidden files: true when the next new item is refused with ENOSPC
    // while bytes are still free.
    bool takeEveryInode();
    // Remounts it read-only, which refuses root too.
    bool makeReadOnly();

private:
    QString m_folder;
    QByteArray m_filler;
    bool m_mounted = false;
};

// Skips the test unless a small file system could be mounted.
#define GLYPHORA_SKIP_UNLESS_MOUNTED(fs)                                                                               \
    if (!(fs).mounted())                                                                                               \
    GTEST_SKIP() << "mounting a tmpfs needs root"
