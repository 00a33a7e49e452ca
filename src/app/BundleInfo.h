#pragma once

#include <QString>
#include <QVariant>
#include <QVariantHash>

#include <optional>

// What the build says about the program: its update feed, its version and its build number, as values
// under keys. The running program's come from the build settings (main()); tests make their own, with
// keys left out or holding values of another type, to check how the readers cope.
class BundleInfo {
public:
    // The update feed's address (CMake GLYPHORA_UPDATE_FEED; empty when updates are off).
    static constexpr auto kUpdateFeedKey = "updateFeed";
    // The version shown to the user (the project's version).
    static constexpr auto kShortVersionKey = "shortVersion";
    // The build number (CMake GLYPHORA_BUILD, by default the count of commits); absent when unknown.
    static constexpr auto kBuildKey = "build";

    BundleInfo() = default;
    explicit BundleInfo(QVariantHash values)
        : m_values(std::move(values))
    {
    }

    static const BundleInfo& main();

    // An invalid value when the key is absent.
    QVariant value(const QString& key) const { return m_values.value(key); }
    // The value when it is a text; nothing when absent or of another type.
    std::optional<QString> string(const QString& key) const;

private:
    QVariantHash m_values;
};
