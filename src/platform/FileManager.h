#pragma once

#include <QCoro/QCoroTask>

#include <QString>

// The desktop's file manager.
namespace FileManager {

// Opens a file manager window with the item selected, through the freedesktop FileManager1 service;
// where no file manager answers, opens the folder that holds the item instead. True when one of the two
// was taken by a program.
QCoro::Task<bool> reveal(QString path);

} // namespace FileManager
