#pragma once

#include <QThreadPool>

// The pool a caller handed in, or the process's shared one when it handed in none.
inline QThreadPool* poolOrGlobal(QThreadPool* pool)
{
    return pool ? pool : QThreadPool::globalInstance();
}
