#pragma once

#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

// The user defaults. Values keep their JSON type on disk ($XDG_CONFIG_HOME/Sablewick/Glyphora.json),
// so a value stored with the wrong type reads as absent instead of being coerced (INI files would
// turn every number into text). Every write through this object is announced, so a view can follow a
// setting that another view changes.
//
// The file is read at construction and at readFileAgain(); it is written through AtomicFile once the event
// loop has taken in a round of changes, at sync() and at destruction, the changed keys going over the file
// as it is then (the user may edit it while the program runs). A write that fails keeps the previous file as
// it was and is told (writeError, writeFailed); the changes stay pending and go with the next write.
// Lives on the main thread.
class Settings : public QObject {
    Q_OBJECT
    Q_PROPERTY(std::optional<QString> writeError READ writeError NOTIFY writeErrorChanged)

public:
    Settings();
    // A settings file at an explicit path (tests).
    explicit Settings(const QString& filePath);
    ~Settings() override;

    static QString defaultFilePath();
    // The values of a settings file's bytes; nothing unless they are a JSON object (or blank).
    static std::optional<QVariantMap> parse(const QByteArray& bytes);
    // The bytes written for these values.
    static QByteArray encode(const QVariantMap& values);

    const QString& filePath() const { return m_filePath; }

    std::optional<QString> string(const QString& key) const;
    std::optional<double> number(const QString& key) const;
    std::optional<qint64> integer(const QString& key) const;
    std::optional<bool> boolean(const QString& key) const;
    std::optional<QStringList> stringList(const QString& key) const;
    bool contains(const QString& key) const;

    void setValue(const QString& key, const QVariant& value);
    void remove(const QString& key);
    // Writes the pending changes now; true when nothing is left unwritten.
    bool sync();
    // Writes the pending changes, then takes in the values of the file as it is now (the user edits it
    // while the program runs). A file that does not read, or changes that could not be written, leave the
    // values as they are. Each key whose value changed is announced.
    void readFileAgain();

    // While the last write failed: what could not be saved, where and why.
    const std::optional<QString>& writeError() const { return m_writeError; }

signals:
    // After setValue or remove, whether or not the stored value changed.
    void valueChanged(const QString& key);
    void writeErrorChanged();
    // Each failed write, also when it fails again with the same words.
    void writeFailed(const QString& text);

private:
    void changed(const QString& key);
    void setWriteError(const std::optional<QString>& error);
    // The values of the file as it is now; nothing when it does not read as settings.
    std::optional<QVariantMap> fileValues() const;
    // Makes these the values, announcing each key whose value changed.
    void takeIn(QVariantMap values);

    QString m_filePath;
    QVariantMap m_values;
    bool m_pending = false;
    QSet<QString> m_changedKeys; // set or removed since the last write

    bool m_writeScheduled = false;
    std::optional<QString> m_writeError;
};
