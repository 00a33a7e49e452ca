#pragma once

#include <QByteArray>

#include <sys/stat.h>

// A path's state as one stat (links followed) shows it: a file that came, went or was rewritten, or a
// folder whose listing changed, shows as a difference. Whatever fontconfig does not look at itself is
// kept so, and looked at again before a configuration built from it is used.
struct PathState {
    QByteArray path;
    bool exists = false;
    mode_t mode = 0;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified {};
    timespec changed {};

    static PathState of(const QByteArray& path)
    {
        PathState state;
        state.path = path;
        struct stat status { };
        if (::stat(path.constData(), &status) != 0)
            return state;
        state.exists = true;
        state.mode = status.st_mode;
        state.device = status.st_dev;
        state.inode = status.st_ino;
        state.size = status.st_size;
        state.modified = status.st_mtim;
        state.changed = status.st_ctim;
        return state;
    }

    bool operator==(const PathState& other) const
    {
        const auto same
            = [](const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; };
        return path == other.path && exists == other.exists && mode == other.mode && device == other.device
            && inode == other.inode && size == other.size && same(modified, other.modified)
            && same(changed, other.changed);
    }
};
