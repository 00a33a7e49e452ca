#include "app/LibraryState.h"

#include "app/Notices.h"
#include "library/ActivationManager.h"
#include "library/FolderLibrary.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>

namespace {

QString unreadableText(int count)
{
    return LibraryState::tr("%n fichiers n'ont pas pu être lus.", nullptr, count);
}

// The watched folders a new parent took in leave the sidebar: the notice says where they went.
QString absorbedText(const QStringList& names)
{
    QStringList quoted;
    for (const QString& name : names)
        quoted.append(LibraryState::tr("« %1 »").arg(name));
    return LibraryState::tr("Il couvre désormais les %n dossiers surveillés %1, qui ne sont plus listés à part.",
        nullptr, int(names.size()))
        .arg(quoted.join(QStringLiteral(", ")));
}

Notices::Notice watchedFolderNotice(const QString& name, const FolderLibrary::AddResult& added, int copies)
{
    // Only the files the folder shows count as fonts: those without a readable face and the copies of
    // installed fonts (the installed one is shown in their place) are counted apart. The name goes in
    // after the count, alone, so a folder name holding "%1" is shown as it is.
    const int usable = added.fileCount - added.unreadableCount - copies;
    QStringList sentences;
    if (usable <= 0 && copies > 0 && added.unreadableCount == 0) {
        sentences.append(LibraryState::tr("« %1 » surveillé : aucune police à afficher.").arg(name));
    } else if (usable <= 0) {
        sentences.append(LibraryState::tr("« %1 » surveillé : aucune police utilisable.").arg(name));
    } else {
        sentences.append(LibraryState::tr(
            "« %1 » surveillé : %n fichiers de police, visibles dans Glyphora sans être installés.", nullptr, usable)
                             .arg(name));
    }
    if (added.unreadableCount > 0)
        sentences.append(unreadableText(added.unreadableCount));
    if (copies > 0)
        sentences.append(
            LibraryState::tr("%n fichiers non affichés : copies de polices déjà installées.", nullptr, copies));
    if (!added.absorbed.isEmpty())
        sentences.append(absorbedText(added.absorbed));
    return { sentences.join(QLatin1Char(' ')), usable <= 0 };
}

} // namespace

QCoro::Task<> LibraryState::addWatchedFolder(QStringList paths)
{
    QPointer<LibraryState> self(this);
    for (const QString& path : std::as_const(paths)) {
        // The list's save failure is told by its writer; the folder's own outcome keeps it in view.
        const quint64 mark = m_notices.errorMark();
        const FolderLibrary::AddResult result = co_await m_folderLibrary.add(path);
        if (!self)
            co_return;
        if (!result.ok()) {
            m_notices.postOutcome(Notices::Notice { result.error->description(), true }, mark);
            continue;
        }
        const QSet<QString> copies = co_await findInstalledCopies(m_folderLibrary.files().value(result.id));
        if (!self)
            co_return;
        // One notice slot: with several folders, the last one's outcome is what stays visible.
        m_notices.postOutcome(
            watchedFolderNotice(QFileInfo(QDir::cleanPath(path)).fileName(), result, int(copies.size())), mark);
    }
    co_await refreshRegisteredFonts();
}

void LibraryState::tellUnreadableArrivals(const QString& folder, int count)
{
    m_notices.setNotice(
        Notices::Notice { tr("Nouveaux fichiers dans « %1 » : %2").arg(folder, unreadableText(count)), true });
}

QCoro::Task<> LibraryState::removeWatchedFolder(QString id)
{
    // Before anything goes, so the browser never shows a folder that is being removed.
    emit removingWatchedFolder(id);
    QPointer<LibraryState> self(this);
    const std::optional<WatchedFolder> folder = m_folderLibrary.folder(id);
    // The list's save failure is told by its writer; the refusal keeps it in view.
    const quint64 mark = m_notices.errorMark();
    const bool removed = co_await m_folderLibrary.remove(id);
    if (!self)
        co_return;
    if (!removed && folder) {
        m_notices.postOutcome(Notices::Notice { tr("« %1 » est toujours surveillé : il n'a pas pu être retiré de la "
                                                   "liste enregistrée.")
                                                    .arg(FolderLibrary::displayName(*folder)),
                                  true },
            mark);
        co_return;
    }
    co_await refreshRegisteredFonts();
}

QCoro::Task<> LibraryState::setAutoActivate(QString id, bool on)
{
    QPointer<LibraryState> self(this);
    const std::optional<WatchedFolder> folder = m_folderLibrary.folder(id);
    // The list's save failure is told by its writer; the refusal, or the activation's outcome, keeps it in view.
    const quint64 mark = m_notices.errorMark();
    // The folder's activation goes through the same rule (the folder library's activation filter).
    const std::optional<int> leftOut = co_await m_folderLibrary.setAutoActivate(id, on);
    if (!self)
        co_return;
    if (leftOut) {
        tellInstalledCopiesLeftOut(*leftOut, mark);
        co_return;
    }
    if (!folder)
        co_return;
    const QString refused = on
        ? tr("« %1 » ne s'active pas automatiquement : le changement n'a pas pu être enregistré.")
        : tr("« %1 » s'active toujours automatiquement : le changement n'a pas pu être enregistré.");
    m_notices.postOutcome(Notices::Notice { refused.arg(FolderLibrary::displayName(*folder)), true }, mark);
}

QCoro::Task<> LibraryState::setFolderActive(QString id, bool active)
{
    const std::optional<WatchedFolder> folder = m_folderLibrary.folder(id);
    const QStringList paths = folder ? m_folderLibrary.files().value(folder->id) : QStringList();
    if (paths.isEmpty())
        co_return;
    // The active set is what the views show; only the copies of installed faces left unlinked (see
    // installedCopies) are told.
    if (!active) {
        co_await m_activation.deactivate(paths);
        co_return;
    }
    QPointer<LibraryState> self(this);
    const quint64 mark = m_notices.errorMark();
    const int leftOut = int((co_await activateLeavingOutCopies(paths)).size());
    if (self)
        tellInstalledCopiesLeftOut(leftOut, mark);
}

qint64 LibraryState::familyCount(const QString& folderId) const
{
    const std::optional<WatchedFolder> folder = m_folderLibrary.folder(folderId);
    if (!folder)
        return 0;
    // The separator keeps /Fonts/A from counting the faces of /Fonts/AB.
    QString prefix = folder->path;
    if (!prefix.endsWith(QLatin1Char('/')))
        prefix += QLatin1Char('/');
    QSet<QString> names;
    for (const FontRecord& record : m_allRecords) {
        if (record.filePath.startsWith(prefix))
            names.insert(Text::nfc(record.family));
    }
    if (folder->isManagedLibrary)
        names.unite(installedCopyFamilies(folder->id));
    return names.size();
}
