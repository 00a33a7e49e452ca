#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <optional>

class QSettings;

// The user defaults. Values keep their JSON type on disk ($XDG_CONFIG_HOME/Sablewick/Glyphora.json),
// so a value stored with the wrong type reads as absent instead of being coerced (INI files would
// turn every number into text). Every write through this object is announced, so a view can follow a
// setting that another view changes.
class Settings : public QObject {
    Q_OBJECT

public:
    Settings();
    // A settings file at an explicit path (tests).
    explicit Settings(const QString& filePath);
    ~Settings();

    static QString defaultFilePath();

    std::optional<QString> string(const QString& key) const;
    std::optional<double> number(const QString& key) const;
    std::optional<qint64> integer(const QString& key) const;
    std::optional<bool> boolean(const QString& key) const;
    std::optional<QStringList> stringList(const QString& key) const;
    bool contains(const QString& key) const;

    void setValue(const QString& key, const QVariant& value);
    void remove(const QString& key);
    void sync();

signals:
    // After setValue or remove, whether or not the stored value changed.
    void valueChanged(const QString& key);

private:
    std::unique_ptr<QSettings> m_settings;
};
