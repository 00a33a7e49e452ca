/*
 * describe turns a Failure into a user message that names the service, or "Le serveur" when none
 * is given. Its detail argument carries, depending on the case, a refused address, a size cap in
 * bytes, a redirect target or extra error text.
 */
#include "platform/HttpClient.h"

#include "platform/ByteCount.h"

namespace {

// A cap as the too-large text gives it: whole mebibytes as "4 Mo", anything smaller as the file sizes
// of the interface read.
QString capText(const QString& bytes)
{
    const qint64 cap = bytes.toLongLong();
    // With this check, a cap of 3 × kMegabyte reads "3 Mo", while kMegabyte + 1 goes to
    // ByteCount::text; text that is not a number parses as 0.
    if (cap >= HttpClient::kMegabyte && cap % HttpClient::kMegabyte == 0)
        return HttpClient::tr("%1 Mo").arg(QString::number(cap / HttpClient::kMegabyte));
    return ByteCount::text(cap);
}

} // namespace

QString HttpClient::describe(Failure failure, const QString& service, const QString& detail)
{
    const QString who = service.isEmpty() ? tr("Le serveur") : service;
    switch (failure) {
    case Failure::refusedAddress:
        return tr("Adresse refusée : %1").arg(detail);
    case Failure::refused:
        return tr("%1 refuse la connexion.").arg(who);
    case Failure::hostNotFound:
        return tr("%1 est introuvable : vérifiez la connexion à Internet.").arg(who);
    case Failure::timedOut:
        return tr("%1 n'a pas répondu à temps.").arg(who);
    case Failure::secureChannel:
        return tr("%1 : la connexion sécurisée a échoué (certificat refusé ou chiffrement impossible).").arg(who);
    case Failure::tooLarge:
        return tr("%1 a envoyé une réponse trop grande (plus de %2).").arg(who, capText(detail));
    case Failure::redirected:
        return tr("%1 demande une redirection vers une autre adresse (%2), refusée.").arg(who, detail);
    case Failure::closed:
        return tr("%1 a coupé la connexion avant la fin de la réponse.").arg(who);
    // A cancellation names no service.
    case Failure::cancelled:
        return tr("Téléchargement annulé.");
    // An unlisted failure falls through to the generic sentence, which adds the detail in
    // parentheses only when it is non-empty.
    case Failure::other:
        break;
    }
    return detail.isEmpty() ? tr("%1 : la connexion a échoué.").arg(who)
                            : tr("%1 : la connexion a échoué (%2).").arg(who, detail);
}
