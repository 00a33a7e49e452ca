#pragma once

#include <QString>
#include <QUrl>

#include <optional>

class QMimeData;

// The file addresses a drop or the clipboard carries. A file manager that copies files puts their
// addresses on the clipboard, no picture: as text/uri-list, and in GNOME's x-special/gnome-copied-files
// ("copy" or "cut" on the first line, then one address per line), which some offer alone.
namespace FileAddresses {

inline constexpr auto kGnomeCopiedFiles = "x-special/gnome-copied-files";

// The first address, from text/uri-list when there is one, else from GNOME's list; nothing when neither
// holds one.
std::optional<QUrl> first(const QMimeData& data);
// The path of the first address when it names a local file; nothing otherwise, even when a later one would.
std::optional<QString> firstLocalFile(const QMimeData& data);

} // namespace FileAddresses
