#pragma once

#include <QString>

// Where one face lives: its file and FreeType's face index, whose high 16 bits carry the named instance
// of a variable font (instance n at index | n << 16; 0 means the default outlines).
struct FaceLocation {
    QString filePath;
    long faceIndex = 0;

    int collectionIndex() const { return static_cast<int>(faceIndex & 0xFFFF); }
    int namedInstance() const { return static_cast<int>(faceIndex >> 16); }
    bool isValid() const { return !filePath.isEmpty(); }
    bool operator==(const FaceLocation& other) const = default;
};
