/*
 * Keeps the user settings as a map of JSON-typed values, loaded from a file and written back
 * through AtomicFile. setValue and remove mark the key as changed, emit valueChanged and post one
 * queued sync per round. sync reads the file as it is now and applies only the changed keys over
 * it. It then writes the result and takes in the merged values, so edits made to the file in the
 * meantime are announced as changes. Typed getters return nothing when the stored value has
 * another JSON type.
 */
#include "platform/Settings.h"

#include "platform/AtomicFile.h"
#include "platform/DataFile.h"
#include "platform/Paths.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace {

// Far more than any settings file of ours.
constexpr qint64 kMaximumSettingsSize = 16ll * 1024 * 1024;

// A file that does not read as settings is moved aside before anything is written over it, and the
// settings start from their defaults. A FIFO in its place is never waited on.
QVariantMap readOrKeepAside(const QString& filePath)
{
    const DataFile::Contents contents = DataFile::read(filePath, kMaximumSettingsSize);
    // A missing file means the settings start from their defaults, and nothing is moved aside.
    if (contents.status == DataFile::Contents::Status::missing)
        return {};
    if (contents.isRead()) {
        if (std::optional<QVariantMap> values = Settings::parse(contents.bytes))
            return *values;
    }
    // Reached both when the read fails for any reason other than a missing file and when the bytes
    // are not settings.
    DataFile::keepAside(filePath, QStringLiteral("unreadable"));
    return {};
}

bool isNumber(const QVariant& value)
{
    // Bool and String are not numbers here, so true or "3" stored under a numeric key reads as
    // absent.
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

} // namespace

Settings::Settings()
    : Settings(defaultFilePath())
{
}

Settings::Settings(const QString& filePath)
    : m_filePath(filePath)
    , m_values(readOrKeepAside(filePath))
{
}

Settings::~Settings()
{
    // No view is left to tell a failure of the last write to.
    blockSignals(true);
    // Pending changes are still written. With signals blocked, a failure is only logged.
    if (!sync())
        qWarning("Glyphora: %s", qPrintable(*m_writeError));
}

QByteArray Settings::encode(const QVariantMap& values)
{
    QJsonObject object;
    for (auto it = values.begin(); it != values.end(); ++it)
        object.insert(it.key(), QJsonValue::fromVariant(it.value()));
    return QJsonDocument(object).toJson(QJsonDocument::Indented);
}

std::optional<QVariantMap> Settings::parse(const QByteArray& bytes)
{
    QVariantMap map;
    // A blank or whitespace-only file counts as empty settings, not as unreadable.
    if (bytes.trimmed().isEmpty())
        return map;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    // Valid JSON that is an array or a number is refused, just like broken JSON.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    for (auto it = object.begin(); it != object.end(); ++it)
        map.insert(it.key(), it.value().toVariant());
    return map;
}

QString Settings::defaultFilePath()
{
    return Paths::configHome() + QStringLiteral("/Sablewick/Glyphora.json");
}

std::optional<QString> Settings::string(const QString& key) const
{
    const QVariant value = m_values.value(key);
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    return value.toString();
}

std::optional<double> Settings::number(const QString& key) const
{
    const QVariant value = m_values.value(key);
    if (!isNumber(value))
        return std::nullopt;
    const double number = value.toDouble();
    // Infinity and NaN read as absent.
    if (!std::isfinite(number))
        return std::nullopt;
    return number;
}

std::optional<qint64> Settings::integer(const QString& key) const
{
    // Whole numbers a double holds exactly; past them the conversion to an integer is undefined.
    constexpr double kExactLimit = 9007199254740992.0; // 2^53
    const auto value = number(key);
    // For example, 2.5 fails the floor test and 1e20 is over the limit, while 42.0 gives 42.
    if (!value || std::floor(*value) != *value || std::fabs(*value) > kExactLimit)
        return std::nullopt;
    return static_cast<qint64>(*value);
}

std::optional<bool> Settings::boolean(const QString& key) const
{
    const QVariant value = m_values.value(key);
    if (value.typeId() != QMetaType::Bool)
        return std::nullopt;
    return value.toBool();
}

std::optional<QStringList> Settings::stringList(const QString& key) const
{
    const QVariant value = m_values.value(key);
    if (value.typeId() != QMetaType::QVariantList && value.typeId() != QMetaType::QStringList)
        return std::nullopt;
    QStringList result;
    for (const QVariant& item : value.toList()) {
        // A single non-string item makes the whole list read as absent.
        if (item.typeId() != QMetaType::QString)
            return std::nullopt;
        result.append(item.toString());
    }
    return result;
}

bool Settings::contains(const QString& key) const
{
    return m_values.contains(key);
}

void Settings::setValue(const QString& key, const QVariant& value)
{
    m_values.insert(key, value);
    // Called even when the value is the same, so valueChanged fires every time.
    changed(key);
}

void Settings::remove(const QString& key)
{
    m_values.remove(key);
    changed(key);
}

void Settings::changed(const QString& key)
{
    // The key is recorded so that sync applies only this program's own changes over the file.
    m_pending = true;
    m_changedKeys.insert(key);
    // One write for a round of changes (a dragged slider sets a value many times between two paints).
    if (!m_writeScheduled) {
        m_writeScheduled = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_writeScheduled = false;
                sync();
            },
            Qt::QueuedConnection);
    }
    emit valueChanged(key);
}

bool Settings::sync()
{
    // Nothing was set or removed since the last write that succeeded or counted as done, so
    // nothing is written.
    if (!m_pending)
        return true;
    Paths::ensureFolder(QFileInfo(m_filePath).absolutePath());
    // The program's changes go over the file as it is now, so what the user wrote into it meanwhile stays.
    QVariantMap values = m_values;
    // For example, the program changed "b" while the user added "a" to the file; the write keeps
    // "a" and the program's "b". When the file does not read, the program's own values are written
    // whole.
    if (std::optional<QVariantMap> onDisk = fileValues()) {
        values = std::move(*onDisk);
        for (const QString& key : std::as_const(m_changedKeys)) {
            if (m_values.contains(key))
                values.insert(key, m_values.value(key));
            else
                values.remove(key);
        }
    }
    const std::optional<AtomicFile::Failure> failure = AtomicFile::write(m_filePath, encode(values));
    // A failure that did not keep the previous file still counts as done. The changes are not
    // retried, the error says they may not be saved, and false is returned.
    if (!failure || !failure->keptPrevious()) {
        m_pending = false;
        m_changedKeys.clear();
        setWriteError(failure
                ? std::optional<QString>(tr("Les réglages ne sont peut-être pas enregistrés dans « %1 » : %2.")
                                             .arg(Paths::displayPath(m_filePath), failure->reason()))
                : std::nullopt);
        // The written values become the current ones, so keys the user edited on disk are
        // announced.
        takeIn(std::move(values));
        return !failure;
    }
    // Still pending: the next change, or the quit, writes them again.
    setWriteError(tr("Les réglages n'ont pas pu être enregistrés dans « %1 » : %2. Le fichier garde les réglages "
                     "précédents.")
                      .arg(Paths::displayPath(m_filePath), failure->reason()));
    return false;
}

void Settings::readFileAgain()
{
    // Pending changes are written first, since taking in the file would otherwise lose them. If
    // they cannot be written, nothing is taken in.
    if (!sync())
        return;
    if (std::optional<QVariantMap> values = fileValues())
        takeIn(std::move(*values));
}

std::optional<QVariantMap> Settings::fileValues() const
{
    const DataFile::Contents contents = DataFile::read(m_filePath, kMaximumSettingsSize);
    if (!contents.isRead())
        return std::nullopt;
    return parse(contents.bytes);
}

void Settings::takeIn(QVariantMap values)
{
    QStringList changedKeys;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        // A key that is new in values compares against an invalid QVariant, so it counts as
        // changed.
        if (m_values.value(it.key()) != it.value())
            changedKeys.append(it.key());
    }
    // Keys that are gone from the new values are announced too.
    for (auto it = m_values.cbegin(); it != m_values.cend(); ++it) {
        if (!values.contains(it.key()))
            changedKeys.append(it.key());
    }
    m_values = std::move(values);
    for (const QString& key : std::as_const(changedKeys))
        emit valueChanged(key);
}

void Settings::setWriteError(const std::optional<QString>& error)
{
    // writeErrorChanged fires only when the text changes, including a change back to no error;
    // writeFailed fires on every failure.
    const bool differs = error != m_writeError;
    m_writeError = error;
    if (differs)
        emit writeErrorChanged();
    if (error)
        emit writeFailed(*error);
}
