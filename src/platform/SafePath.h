#pragma once

#include <QString>

#include <optional>

// Paths built from outside data (family names, manifest entries, names in downloads) go through here.
namespace SafePath {

// True for a single usable path component: not empty, not "." or "..", no separator, no control character.
bool isSafeComponent(const QString& name);

// root + "/" + name when name is a safe component and the result stays inside root; otherwise nothing.
std::optional<QString> child(const QString& root, const QString& name);

// True when path lies strictly inside root (after cleaning both), compared component-wise.
bool isInside(const QString& path, const QString& root);

}  // namespace SafePath
