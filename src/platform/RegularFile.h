#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QString>

#include "platform/FileStamp.h"

#include <optional>

// A file that comes from the user's folders, the data folder or the runtime folder, opened for reading
// without ever waiting: open(2) runs with O_NONBLOCK, so a FIFO without a writer or a device answers at
// once instead of holding the thread (and a quit that waits for that thread) for ever, and fstat must find
// a regular file before a byte is read. Anything else in the file's place (a FIFO, a socket, a device, a
// folder) is refused and said so in the error. Closed when it goes; move-only; safe from any thread.
class RegularFile {
    Q_DECLARE_TR_FUNCTIONS(RegularFile)

public:
    enum class Status { opened, missing, notRegular, failed };
    enum class Links { follow, refuse };

    static RegularFile open(const QString& path, Links links = Links::follow);

    RegularFile(RegularFile&& other) noexcept;
    RegularFile& operator=(RegularFile&& other) noexcept;
    RegularFile(const RegularFile&) = delete;
    RegularFile& operator=(const RegularFile&) = delete;
    ~RegularFile();

    Status status() const { return m_status; }
    bool isOpen() const { return m_status == Status::opened; }
    // Why it is not open, in the system's words or ours ("n'est pas un fichier ordinaire"); empty when open.
    const QString& error() const { return m_error; }
    int descriptor() const { return m_descriptor; }
    // Size and permissions as fstat gave them when the file was opened.
    qint64 size() const { return m_size; }
    unsigned mode() const { return m_mode; }
    // The version of the file that was opened, as fstat gave it.
    const FileStamp& stamp() const { return m_stamp; }

    // Up to `capacity` bytes from the current position; 0 at the end, −1 on an error (errno tells).
    qint64 read(char* buffer, qint64 capacity);
    // The rest of the file when it holds at most maxBytes (a file that grows while it is read is bounded
    // all the same); nothing otherwise, with the reason in `reason` when asked for.
    std::optional<QByteArray> readAll(qint64 maxBytes, QString* reason = nullptr);
    // Hands the descriptor over: the caller closes it.
    int release();

    // The text said of a file that is not a regular file.
    static QString notRegularText();

private:
    RegularFile() = default;
    void close();

    Status m_status = Status::failed;
    QString m_error;
    int m_descriptor = -1;
    qint64 m_size = 0;
    unsigned m_mode = 0;
    FileStamp m_stamp;
};
