#include "library/ActivationManager.h"

#include "library/GlyphoraJson.h"
#include "library/MigrationManifest.h"
#include "platform/FontRegistry.h"
#include "platform/Text.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>

#include <algorithm>

namespace {

std::optional<QString> describe(const QList<FontRegistry::Error>& errors)
{
    if (errors.isEmpty())
        return std::nullopt;
    // The word stays plural whatever the count.
    return ActivationManager::tr("%1 (%2 fichiers)").arg(errors.first().description, QString::number(errors.size()));
}

} // namespace

ActivationManager::ActivationManager(FontRegistry& registry, QObject* parent)
    : QObject(parent)
    , m_registry(&registry)
{
}

void ActivationManager::setActivePaths(const QSet<QString>& paths)
{
    if (paths == m_activePaths)
        return;
    m_activePaths = paths;
    emit activePathsChanged();
}

void ActivationManager::setLastError(const std::optional<QString>& error)
{
    if (error == m_lastError)
        return;
    m_lastError = error;
    emit lastErrorChanged();
}

QCoro::Task<bool> ActivationManager::activate(QStringList paths)
{
    QStringList kept;
    for (const QString& path : std::as_const(paths)) {
        if (!m_activePaths.contains(path))
            kept.append(path);
    }
    if (kept.isEmpty())
        co_return true;
    QPointer<ActivationManager> self(this);
    const bool ok = co_await registerPaths(kept);
    if (!self)
        co_return ok;
    QSet<QString> next = m_activePaths;
    for (const QString& path : std::as_const(kept))
        next.insert(path);
    setActivePaths(next);
    saveState();
    co_return ok;
}

QCoro::Task<bool> ActivationManager::deactivate(QStringList paths)
{
    QStringList kept;
    for (const QString& path : std::as_const(paths)) {
        if (m_activePaths.contains(path))
            kept.append(path);
    }
    if (kept.isEmpty())
        co_return true;
    QPointer<ActivationManager> self(this);
    const bool ok = co_await unregisterPaths(kept);
    if (!self)
        co_return ok;
    QSet<QString> next = m_activePaths;
    for (const QString& path : std::as_const(kept))
        next.remove(path);
    setActivePaths(next);
    saveState();
    co_return ok;
}

QCoro::Task<> ActivationManager::reapplyOnLaunch()
{
    QSet<QString> remaining;
    for (const QString& path : std::as_const(m_activePaths)) {
        // A file or a folder of that name counts as present, as the file manager reports it.
        if (QFileInfo::exists(path))
            remaining.insert(path);
    }
    setActivePaths(remaining);
    if (!remaining.isEmpty()) {
        QPointer<ActivationManager> self(this);
        co_await registerPaths(QStringList(remaining.begin(), remaining.end()));
        if (!self)
            co_return;
    }
    saveState();
}

QCoro::Task<bool> ActivationManager::registerPaths(QStringList paths)
{
    QPointer<ActivationManager> self(this);
    const QList<FontRegistry::Error> errors = co_await m_registry->registerFiles(std::move(paths));
    if (self)
        setLastError(describe(errors));
    co_return errors.isEmpty();
}

QCoro::Task<bool> ActivationManager::unregisterPaths(QStringList paths)
{
    QPointer<ActivationManager> self(this);
    const QList<FontRegistry::Error> errors = co_await m_registry->unregisterFiles(std::move(paths));
    if (self)
        setLastError(describe(errors));
    co_return errors.isEmpty();
}

QString ActivationManager::stateFilePath()
{
    return MigrationManifest::directory() + QStringLiteral("/activation.json");
}

QSet<QString> ActivationManager::loadSavedPaths()
{
    QFile file(stateFilePath());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    if (!document.isArray())
        return {};
    QSet<QString> paths;
    const QJsonArray array = document.array();
    for (const QJsonValue& value : array) {
        if (!value.isString())
            return {};
        paths.insert(value.toString());
    }
    return paths;
}

void ActivationManager::saveState() const
{
    QStringList sorted(m_activePaths.begin(), m_activePaths.end());
    // Plain order of the composed texts; paths equal in that order but spelled differently on disk keep
    // a stable order among themselves.
    std::sort(sorted.begin(), sorted.end(), [](const QString& a, const QString& b) {
        const int order = Text::plainCompare(a, b);
        return order != 0 ? order < 0 : a < b;
    });
    GlyphoraJson::writeAtomically(stateFilePath(), GlyphoraJson::encode(QJsonArray::fromStringList(sorted)));
}
