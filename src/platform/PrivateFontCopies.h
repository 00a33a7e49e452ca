#pragma once

#include "platform/InterfaceFonts.h"

#include <QHash>
#include <QString>
#include <QStringList>

// Font files lent to Qt for as long as the object lives, each from a private copy in memory: Qt can then
// draw and embed a face that lives in the user's folders, which Qt's own font folders leave out (it maps
// what it reads, and a mapped file rewritten in place kills the process), and no rewrite of the file on
// disk reaches the copy. Copies are bounded like the desktop's (InterfaceFonts: each file at most
// kMaxFileBytes, all of them at most the object's budget); a file over the bounds gets no copy.
//
// Qt empties its font cache of the calling thread only when a font is added or removed: use the object
// on the thread that draws with the copies, and let it go only once nothing draws with them any more
// (after the painter and its device, such as a QPdfWriter, are done).
class PrivateFontCopies {
public:
    explicit PrivateFontCopies(qint64 maxTotalBytes = InterfaceFonts::kMaxTotalBytes);
    ~PrivateFontCopies();
    PrivateFontCopies(const PrivateFontCopies&) = delete;
    PrivateFontCopies& operator=(const PrivateFontCopies&) = delete;

    // The families Qt lists for the file's copy, made at the first call for the file; empty when the file
    // cannot be read whole within the bounds or Qt does not take it.
    QStringList familiesOf(const QString& path);
    // How many files Qt holds copies of.
    int count() const;

private:
    struct Copy {
        int id = -1;
        QStringList families;
    };

    QHash<QString, Copy> m_copies; // by file path, refused files included
    qint64 m_maxTotalBytes;
    qint64 m_totalBytes = 0;
};
