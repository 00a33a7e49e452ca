#include "platform/Settings.h"

#include "platform/Paths.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QIODevice>
#include <QSettings>

#include <cmath>
#include <mutex>

namespace {

bool readJson(QIODevice& device, QSettings::SettingsMap& map)
{
    const QByteArray bytes = device.readAll();
    if (bytes.trimmed().isEmpty())
        return true;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return false;
    const QJsonObject object = document.object();
    for (auto it = object.begin(); it != object.end(); ++it)
        map.insert(it.key(), it.value().toVariant());
    return true;
}

bool writeJson(QIODevice& device, const QSettings::SettingsMap& map)
{
    QJsonObject object;
    for (auto it = map.begin(); it != map.end(); ++it)
        object.insert(it.key(), QJsonValue::fromVariant(it.value()));
    return device.write(QJsonDocument(object).toJson(QJsonDocument::Indented)) >= 0;
}

QSettings::Format jsonFormat()
{
    static std::once_flag once;
    static QSettings::Format format = QSettings::InvalidFormat;
    std::call_once(once, [] { format = QSettings::registerFormat(QStringLiteral("json"), readJson, writeJson); });
    return format;
}

bool isNumber(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

}  // namespace

Settings::Settings() : Settings(defaultFilePath()) {}

Settings::Settings(const QString& filePath) : m_settings(std::make_unique<QSettings>(filePath, jsonFormat())) {}

Settings::~Settings() = default;

QString Settings::defaultFilePath()
{
    return Paths::configHome() + QStringLiteral("/Sablewick/Glyphora.json");
}

std::optional<QString> Settings::string(const QString& key) const
{
    const QVariant value = m_settings->value(key);
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    return value.toString();
}

std::optional<double> Settings::number(const QString& key) const
{
    const QVariant value = m_settings->value(key);
    if (!isNumber(value))
        return std::nullopt;
    const double number = value.toDouble();
    if (!std::isfinite(number))
        return std::nullopt;
    return number;
}

std::optional<qint64> Settings::integer(const QString& key) const
{
    // Whole numbers a double holds exactly; past them the conversion to an integer is undefined.
    constexpr double kExactLimit = 9007199254740992.0; // 2^53
    const auto value = number(key);
    if (!value || std::floor(*value) != *value || std::fabs(*value) > kExactLimit)
        return std::nullopt;
    return static_cast<qint64>(*value);
}

std::optional<bool> Settings::boolean(const QString& key) const
{
    const QVariant value = m_settings->value(key);
    if (value.typeId() != QMetaType::Bool)
        return std::nullopt;
    return value.toBool();
}

std::optional<QStringList> Settings::stringList(const QString& key) const
{
    const QVariant value = m_settings->value(key);
    if (value.typeId() != QMetaType::QVariantList && value.typeId() != QMetaType::QStringList)
        return std::nullopt;
    QStringList result;
    for (const QVariant& item : value.toList()) {
        if (item.typeId() != QMetaType::QString)
            return std::nullopt;
        result.append(item.toString());
    }
    return result;
}

bool Settings::contains(const QString& key) const { return m_settings->contains(key); }

void Settings::setValue(const QString& key, const QVariant& value)
{
    m_settings->setValue(key, value);
    emit valueChanged(key);
}

void Settings::remove(const QString& key)
{
    m_settings->remove(key);
    emit valueChanged(key);
}

void Settings::sync() { m_settings->sync(); }
