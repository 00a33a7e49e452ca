#pragma once

#include <QByteArray>
#include <QString>

// Files written beside a target file: the target's path, a dot and the side file's name, the target's
// own extension kept (/tmp/shot.png has the error side file /tmp/shot.png.erreur.txt). A failed write is
// ignored by callers: the diagnostics report what they can and go on.
namespace SideFiles {

QString path(const QString& target, const QString& name);

// Written whole, in UTF-8, atomically, replacing an earlier file; false when it could not be.
bool writeText(const QString& path, const QString& text);
// writeText() of the side file `name` of `target`.
bool writeSideText(const QString& target, const QString& name, const QString& text);
// Written whole and atomically, replacing an earlier file: a failed write leaves the earlier one whole. The
// error text of the failure otherwise.
bool writeData(const QString& path, const QByteArray& data, QString* error = nullptr);

} // namespace SideFiles
