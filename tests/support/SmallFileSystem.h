#pragma once

#include <QByteArray>
#include <QString>

// A real file system of a few pages, mounted over a folder (made when missing) for one test, so that a
// write meets a full disk where the program's own code runs, not where a seam stands for it: a tmpfs, which
// only root may mount. `mounted()` is false elsewhere, and the test skips. Unmounted when it goes, before
// the sandbox around it.
class SmallFileSystem {
public:
    SmallFileSystem(const QString& folder, qint64 bytes);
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

private:
    QString m_folder;
    QByteArray m_filler;
    bool m_mounted = false;
};

// Skips the test unless a small file system could be mounted.
#define GLYPHORA_SKIP_UNLESS_MOUNTED(fs)                                                                               \
    if (!(fs).mounted())                                                                                               \
    GTEST_SKIP() << "mounting a tmpfs needs root"
