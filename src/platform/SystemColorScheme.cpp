/*
 * Follows the desktop's colour scheme. The constructor subscribes to the portal's SettingChanged
 * signal and sends one asynchronous Read. Both the reply and later signals pass through
 * fromPortalValue into setPreference, which emits preferenceChanged only when the value differs.
 * Without a session bus neither is done, and the preference stays none.
 */
#include "platform/SystemColorScheme.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

namespace {

const auto kService = QStringLiteral("org.freedesktop.portal.Desktop");
const auto kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const auto kInterface = QStringLiteral("org.freedesktop.portal.Settings");
const auto kGroup = QStringLiteral("org.freedesktop.appearance");
const auto kKey = QStringLiteral("color-scheme");

} // namespace

SystemColorScheme::SystemColorScheme(QObject* parent)
    : QObject(parent)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    // Subscribed before the Read goes out, so a change made while its reply is on its way still
    // arrives as a signal.
    bus.connect(kService, kPath, kInterface, QStringLiteral("SettingChanged"), this,
        SLOT(onSettingChanged(QString, QString, QDBusVariant)));

    QDBusMessage read = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Read"));
    read << kGroup << kKey;
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(read), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* call) {
        call->deleteLater();
        const QDBusPendingReply<QDBusVariant> reply = *call;
        // No portal, or one without the appearance setting: the preference stays `none`.
        if (reply.isError())
            return;
        setPreference(fromPortalValue(reply.value().variant()));
    });
}

SystemColorScheme::Preference SystemColorScheme::fromPortalValue(const QVariant& value)
{
    QVariant inner = value;
    // Unwraps nested QDBusVariant layers to any depth: a variant of a variant of uint 1 reaches
    // the uint.
    while (inner.canConvert<QDBusVariant>() && inner.userType() == qMetaTypeId<QDBusVariant>())
        inner = inner.value<QDBusVariant>().variant();
    bool isNumber = false;
    const uint scheme = inner.toUInt(&isNumber);
    // A string such as "1" would convert, so strings are turned away here and only numeric values
    // count.
    if (!isNumber || inner.userType() == QMetaType::QString)
        return Preference::none;
    switch (scheme) {
    case 1:
        return Preference::dark;
    case 2:
        return Preference::light;
    default:
        return Preference::none;
    }
}

void SystemColorScheme::onSettingChanged(const QString& group, const QString& key, const QDBusVariant& value)
{
    if (group == kGroup && key == kKey)
        setPreference(fromPortalValue(value.variant()));
}

void SystemColorScheme::setPreference(Preference preference)
{
    // A repeated value, such as a second 1 after dark was set, emits nothing.
    if (preference == m_preference)
        return;
    m_preference = preference;
    emit preferenceChanged();
}
