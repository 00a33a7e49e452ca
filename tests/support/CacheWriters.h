#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

class Sandbox;

// fontconfig's cache writer, as the tests hold it up or look for it.
namespace CacheWriters {

// The cache file fontconfig writes for a folder in the sandbox's cache folder.
QString cacheFileOf(const Sandbox& sandbox, const QString& folder);

// A copy of the fixture font in a folder of the user's fonts folder ("Famille/face.ttf"), with its folder's
// cache written (the program's configuration built, its cache writes done): its path, empty when it could
// not be made.
QString settledUserFace(const QString& fixture);

// The cache writer a process started, while it runs: a child of it in its writing mode.
std::optional<qint64> writerOf(qint64 parent);

bool isAlive(qint64 pid);

// Holds the lock fontconfig takes on a cache file it writes anew, as another program writing it would: a
// writer that must write it waits until the lock goes, or it is killed.
class HeldCache {
public:
    explicit HeldCache(const QString& cacheFile);
    ~HeldCache();
    HeldCache(const HeldCache&) = delete;
    HeldCache& operator=(const HeldCache&) = delete;

    bool held() const { return m_held; }
    void release();

private:
    int m_fd = -1;
    bool m_held = false;
};

} // namespace CacheWriters
