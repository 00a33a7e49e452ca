#pragma once

#include "platform/FontRegistry.h"

#include <QCoreApplication>

#include <optional>

class RegisteredFontsNotifier;

// Activation for every application of the user, kept across logins: one symbolic link per font file in
// Paths::activationLinkFolder()/<2 hex>/, named after a short hash of the target path and the file name.
// The first two hex digits of the hash pick the subfolder, so that one change makes fontconfig rescan a
// small folder instead of every activated font. After a batch the touched folders' fontconfig caches are
// rebuilt and our own configuration reloaded; other programs pick the change up at their next rescan.
// Registering is idempotent; unregistering removes only our symbolic links to the given path, never a
// regular file and never the font file itself, and then the subfolders it left empty. A file changed after
// its link was made (its status-change time, or that of a symbolic link on its path, is later than the
// link's time) gets a new link on renewal, and so does a present file that fontconfig's current cache of
// its link folder leaves out (the cache was rebuilt while the file was away).
class UserFontRegistry final : public FontRegistry {
    Q_DECLARE_TR_FUNCTIONS(UserFontRegistry)
public:
    explicit UserFontRegistry(RegisteredFontsNotifier* notifier = nullptr);

    QCoro::Task<QList<Error>> registerFiles(QStringList paths) override;
    QCoro::Task<QList<Error>> unregisterFiles(QStringList paths) override;
    QCoro::Task<QList<Error>> renewChangedFiles(QStringList paths) override;
    // The targets of our links, read off the main thread; a link whose target is missing counts.
    QCoro::Task<std::optional<QStringList>> registeredFiles() override;
    static QStringList registeredFilesSync();
    // The latest modification time of the link folder and its subfolders: every link made or removed
    // changes its subfolder's, and a subfolder made or removed the link folder's.
    QCoro::Task<std::optional<qint64>> registrationsChangedAt() override;
    static std::optional<qint64> registrationsChangedAtSync();

    // Where the link for a font file lives (whether or not it exists).
    static QString linkPath(const QString& target);
    // The font file a link in the activation folder points to; nothing for anything else.
    static std::optional<QString> targetOf(const QString& path);

private:
    RegisteredFontsNotifier* m_notifier;
};
