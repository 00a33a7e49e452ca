#pragma once

#include "core/FontIndexStore.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <sqlite3.h>

// Reaches the store's own connection, so a test can look at the rows and plant what the store itself
// never writes (odd values, triggers, an authorizer that refuses a statement).
struct FontIndexStoreTestAccess {
    static sqlite3* db(const FontIndexStore& store) { return store.m_db; }
};

// Enough fingerprint rows to take many pages, written after the schema and the lists.
inline FontIndexStore::FingerprintMap manyFingerprints()
{
    FontIndexStore::FingerprintMap vectors;
    for (int i = 0; i < 300; ++i)
        vectors.insert(QStringLiteral("Face-%1").arg(i), QList<float>(872, float(i)));
    return vectors;
}

// Spoils four pages in the middle of a closed index file (those of manyFingerprints(), far from the schema
// and the lists, which an opening reads); the file's bytes afterwards, empty when it could not.
inline QByteArray spoilMiddlePages(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return {};
    QByteArray bytes = file.readAll();
    if (bytes.size() < 64 * 4096)
        return {};
    for (qsizetype i = bytes.size() / 2; i < bytes.size() / 2 + 4 * 4096; ++i)
        bytes[i] = char(0xA5 ^ (i & 0xff));
    file.seek(0);
    file.write(bytes);
    return bytes;
}

// A store on a fresh file in a temporary folder, with plain SQL helpers on its connection.
class IndexStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        reopen();
    }

    QString path() const { return m_dir.filePath(QStringLiteral("index.sqlite")); }

    void reopen()
    {
        store.reset();
        FontIndexStore::StoreError error;
        store = FontIndexStore::open(path(), &error);
        ASSERT_TRUE(store) << qPrintable(error.description());
    }

    sqlite3* db() const { return FontIndexStoreTestAccess::db(*store); }

    void exec(const char* sql) const
    {
        char* message = nullptr;
        const int result = sqlite3_exec(db(), sql, nullptr, nullptr, &message);
        ASSERT_EQ(result, SQLITE_OK) << sql << ": " << (message ? message : "");
        sqlite3_free(message);
    }

    // The first column of every row, NULL as "<null>".
    QStringList column(const char* sql) const
    {
        QStringList values;
        sqlite3_stmt* statement = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db(), sql, -1, &statement, nullptr), SQLITE_OK) << sql;
        while (statement && sqlite3_step(statement) == SQLITE_ROW) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
            values.append(
                text ? QString::fromUtf8(text, sqlite3_column_bytes(statement, 0)) : QStringLiteral("<null>"));
        }
        sqlite3_finalize(statement);
        return values;
    }

    QString value(const char* sql) const
    {
        const QStringList values = column(sql);
        return values.isEmpty() ? QStringLiteral("<none>") : values.first();
    }

    int rows(const char* table) const
    {
        return value(QByteArray("SELECT count(*) FROM ").append(table).constData()).toInt();
    }

    std::unique_ptr<FontIndexStore> store;

private:
    QTemporaryDir m_dir;
};
