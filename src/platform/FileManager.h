#pragma once

#include <QString>

// The desktop's file manager.
namespace FileManager {

// Opens a file manager window with the item selected, through the freedesktop FileManager1 service;
// where no file manager answers, opens the folder that holds the item instead. Returns at once.
void reveal(const QString& path);

} // namespace FileManager
