#include "platform/PrivateFontCopies.h"

#include "platform/FontConfig.h"

#include <QFontDatabase>

#include <algorithm>
#include <mutex>

PrivateFontCopies::PrivateFontCopies(qint64 maxTotalBytes)
    : m_maxTotalBytes(maxTotalBytes)
{
}

PrivateFontCopies::~PrivateFontCopies()
{
    // Engines still alive keep their own reference to the bytes: Qt frees them with the last one.
    // Qt adds and removes its fonts in fontconfig's current configuration, whose application fonts a
    // rebuild of the interface configuration carries over: never both at once.
    std::lock_guard guard(FontConfig::mutex());
    for (const Copy& copy : std::as_const(m_copies)) {
        if (copy.id >= 0)
            QFontDatabase::removeApplicationFont(copy.id);
    }
}

QStringList PrivateFontCopies::familiesOf(const QString& path)
{
    if (const auto known = m_copies.constFind(path); known != m_copies.constEnd())
        return known->families;
    Copy copy;
    if (const std::optional<QByteArray> bytes = InterfaceFonts::privateCopy(path, m_maxTotalBytes - m_totalBytes)) {
        std::lock_guard guard(FontConfig::mutex());
        copy.id = QFontDatabase::addApplicationFontFromData(*bytes);
        if (copy.id >= 0) {
            m_totalBytes += bytes->size();
            copy.families = QFontDatabase::applicationFontFamilies(copy.id);
        }
    }
    m_copies.insert(path, copy);
    return copy.families;
}

int PrivateFontCopies::count() const
{
    return static_cast<int>(
        std::count_if(m_copies.cbegin(), m_copies.cend(), [](const Copy& copy) { return copy.id >= 0; }));
}
