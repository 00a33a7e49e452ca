#pragma once

#include <QByteArray>
#include <QString>

#include <sqlite3.h>

#include <optional>
#include <string_view>

// One prepared statement, finalized when it goes out of scope, so every early return of the index
// store releases what it prepared. Texts are bound as UTF-8 and blobs as bytes that SQLite copies at
// bind time, so the caller's buffers may go away right after the call.
class SqliteStatement {
public:
    SqliteStatement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &m_statement, nullptr); }
    ~SqliteStatement() { sqlite3_finalize(m_statement); }
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    // False when the prepare failed; nothing else may be called then.
    bool isValid() const { return m_statement != nullptr; }

    void bindText(int index, const QString& text)
    {
        const QByteArray utf8 = text.toUtf8();
        sqlite3_bind_text(m_statement, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    }
    void bindDouble(int index, double value) { sqlite3_bind_double(m_statement, index, value); }
    void bindInt(int index, int value) { sqlite3_bind_int(m_statement, index, value); }
    void bindInt64(int index, qint64 value) { sqlite3_bind_int64(m_statement, index, value); }
    // A zero-length blob is still a blob, never NULL.
    void bindBlob(int index, const void* bytes, qsizetype size)
    {
        sqlite3_bind_blob(m_statement, index, size > 0 ? bytes : "", int(size), SQLITE_TRANSIENT);
    }

    int step() { return sqlite3_step(m_statement); }
    void reset() { sqlite3_reset(m_statement); }

    bool isNull(int column) const { return sqlite3_column_type(m_statement, column) == SQLITE_NULL; }
    // NULL reads as the empty text.
    QString text(int column) const
    {
        const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
        return QString::fromUtf8(bytes, sqlite3_column_bytes(m_statement, column));
    }
    // The column's UTF-8 bytes, valid until the next step or reset; NULL reads as empty.
    std::string_view utf8(int column) const
    {
        const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
        return bytes ? std::string_view(bytes, size_t(sqlite3_column_bytes(m_statement, column))) : std::string_view();
    }
    std::optional<QString> textOrNull(int column) const
    {
        if (isNull(column))
            return std::nullopt;
        return text(column);
    }
    double real(int column) const { return sqlite3_column_double(m_statement, column); }
    int integer(int column) const { return sqlite3_column_int(m_statement, column); }
    qint64 integer64(int column) const { return sqlite3_column_int64(m_statement, column); }
    // A zero-length blob reads as a null array, like NULL.
    QByteArray blob(int column) const
    {
        const void* bytes = sqlite3_column_blob(m_statement, column);
        if (!bytes)
            return {};
        return QByteArray(static_cast<const char*>(bytes), sqlite3_column_bytes(m_statement, column));
    }

private:
    sqlite3_stmt* m_statement = nullptr;
};
