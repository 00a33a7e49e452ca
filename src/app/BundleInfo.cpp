/*
 * Builds the running program's values once from the build settings on first call, and reads text
 * values back only when they really hold text.
 */
#include "app/BundleInfo.h"

const BundleInfo& BundleInfo::main()
{
    static const BundleInfo info = [] {
        QVariantHash values;
        values.insert(QLatin1String(kUpdateFeedKey), QStringLiteral(GLYPHORA_UPDATE_FEED));
        values.insert(QLatin1String(kShortVersionKey), QStringLiteral(GLYPHORA_VERSION));
        const QString build = QStringLiteral(GLYPHORA_BUILD);
        // An empty build setting leaves the key out entirely, so string() then answers nothing
        // rather than an empty text.
        if (!build.isEmpty())
            values.insert(QLatin1String(kBuildKey), build);
        return BundleInfo(values);
    }();
    return info;
}

std::optional<QString> BundleInfo::string(const QString& key) const
{
    const QVariant value = m_values.value(key);
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    return value.toString();
}
