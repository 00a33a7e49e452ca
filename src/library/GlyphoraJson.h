#pragma once

#include "platform/AtomicFile.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonValue>
#include <QString>

#include <optional>

// The one JSON writer setting of the program's own files ("activation.json", "watched-folders.json",
// "migration-manifest.json"): pretty printed, keys sorted, every "/" in a text written as "\/",
// dates as ISO-8601 UTC to the second with "Z". Stateless; safe from any thread.
namespace GlyphoraJson {

QByteArray encode(const QJsonValue& value);
// One text as encode() writes it, quotes included, appended to out.
void appendString(QByteArray& out, const QString& text);

// "2026-12-14T13:40:06Z"
QString isoDate(const QDateTime& date);
// Accepts an internet date-time with whole seconds and "Z" or a "±hh:mm" offset; nothing otherwise.
std::optional<QDateTime> parseIsoDate(const QString& text);

// Writes bytes to path through AtomicFile: on the disk when it answers nothing; a failure leaves the
// previous file as it was.
std::optional<AtomicFile::Failure> writeAtomically(const QString& path, const QByteArray& bytes);
// What a failed save of the file at path tells the user: `keptPrevious` when the previous file is kept,
// `maybeUnsaved` when the new one may not be whole. Each sentence takes the shown path (%1) and why (%2).
QString saveFailureText(
    const AtomicFile::Failure& failure, const QString& path, const QString& keptPrevious, const QString& maybeUnsaved);

} // namespace GlyphoraJson
