#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <optional>

class QSettings;

// The user defaults. Values keep their JSON type on disk ($XDG_CONFIG_HOME/Sablewick/Glyphora.json),
// so a value stored with the wrong type reads as absent instead of being coerced (INI files would
// turn every number into text).
class Settings {
public:
    Settings();
    // A settings file at an explicit path (tests).
    explicit Settings(const QString& filePath);
    ~Settings();
    Settings(const Settings&) = delete;
    Settings& operator=(const Settings&) = delete;

    static QString defaultFilePath();
    // The values of a settings file's bytes; nothing unless they are a JSON object (or blank).
    static std::optional<QVariantMap> parse(const QByteArray& bytes);

    std::optional<QString> string(const QString& key) const;
    std::optional<double> number(const QString& key) const;
    std::optional<qint64> integer(const QString& key) const;
    std::optional<bool> boolean(const QString& key) const;
    std::optional<QStringList> stringList(const QString& key) const;
    bool contains(const QString& key) const;

    void setValue(const QString& key, const QVariant& value);
    void remove(const QString& key);
    void sync();

private:
    std::unique_ptr<QSettings> m_settings;
};
