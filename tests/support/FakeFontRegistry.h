#pragma once

#include "platform/FontRegistry.h"

#include <QHash>
#include <QObject>
#include <QSet>

// A registry that records every call, refuses the paths it is told to refuse, and can hold calls open
// until released, so tests can act while a registration is under way.
class FakeFontRegistry final : public QObject, public FontRegistry {
    Q_OBJECT
public:
    QCoro::Task<QList<Error>> registerFiles(QStringList paths) override;
    QCoro::Task<QList<Error>> unregisterFiles(QStringList paths) override;

    void refuse(const QString& path, const QString& description) { m_refusals.insert(path, description); }
    // While held, calls wait until release().
    void hold() { m_holding = true; }
    void release();

    QList<QStringList> registerCalls;
    QList<QStringList> unregisterCalls;
    QSet<QString> registered;
    int inFlight = 0;
    int maxInFlight = 0;

signals:
    void released();

private:
    QCoro::Task<QList<Error>> answer(QStringList paths, bool registering);

    QHash<QString, QString> m_refusals;
    bool m_holding = false;
};
