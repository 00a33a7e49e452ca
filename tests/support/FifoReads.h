#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// Makes a FIFO at the path (the test's sandbox); false when it cannot.
bool makeFifo(const QString& path);

// Runs a read of the FIFO on a worker and answers whether it ended within the test's bound. A read that
// waits for a writer is freed by one coming and going, so a failing test still ends.
bool endsWithoutWaiting(const QString& fifo, const std::function<void()>& read);
// The same with several FIFOs, any of which the read may wait on: writers come and go on each.
bool endsWithoutWaiting(const QStringList& fifos, const std::function<void()>& read);

// Frees whatever waits to open the FIFO for reading: a writer comes and goes.
void releaseFifo(const QString& fifo);
