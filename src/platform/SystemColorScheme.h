#pragma once

#include <QObject>
#include <QVariant>

class QDBusVariant;

// The desktop's light or dark preference, read from the freedesktop settings portal
// (org.freedesktop.appearance color-scheme) over the session bus and followed while the program runs.
// The portal is asked asynchronously, so start-up never waits for it; until it answers, and on desktops
// without a portal, the preference is `none`, which the program draws as light.
class SystemColorScheme : public QObject {
    Q_OBJECT
    Q_PROPERTY(Preference preference READ preference NOTIFY preferenceChanged)

public:
    enum class Preference { none, dark, light };
    Q_ENUM(Preference)

    // Asks the portal when a session bus is present.
    explicit SystemColorScheme(QObject* parent = nullptr);

    Preference preference() const { return m_preference; }
    bool prefersDark() const { return m_preference == Preference::dark; }

    // The portal's value: 1 prefers dark, 2 prefers light, anything else (0, or not a number) none.
    // Older portals wrap the value in one more variant; that wrapping is removed first.
    static Preference fromPortalValue(const QVariant& value);

signals:
    void preferenceChanged();

private slots:
    void onSettingChanged(const QString& group, const QString& key, const QDBusVariant& value);

private:
    void setPreference(Preference preference);

    Preference m_preference = Preference::none;
};
