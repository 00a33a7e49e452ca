#pragma once

#include <QString>
#include <QtGlobal>

// A tmpfs of a given size mounted on a folder for the life of the object, so that a test can fill a disk
// to its last page and see what the program does when a write finds no room. Mounting needs root (as the
// CI runs): isMounted() says whether it was done, and a test skips without it.
class SmallFileSystem {
public:
    SmallFileSystem(const QString& folder, qint64 bytes);
    ~SmallFileSystem();
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;

    bool isMounted() const { return m_mounted; }
    // Why it is not mounted, for the skip.
    const QString& failure() const { return m_failure; }

    // Fills every page left with a file of its own ("filler" in the folder); true once a write of one
    // byte more fails for want of room.
    bool fill();
    // Frees what fill() took.
    void empty();

private:
    QString m_folder;
    bool m_mounted = false;
    QString m_failure;
};
