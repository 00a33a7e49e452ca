/*
 * Builds translated count texts, using Qt's %n plural handling for each count.
 */
#include "app/CountTexts.h"

#include "app/LibraryState.h"

#include <QCoreApplication>

namespace CountTexts {

QString familiesAndFaces(qsizetype families, qsizetype faces)
{
    // Each inner count is translated on its own, so its plural form depends only on its own
    // number. The outer "%1 · %2" only joins them.
    return QCoreApplication::translate("CountTexts", "%1 · %2")
        .arg(QCoreApplication::translate("CountTexts", "%n familles", nullptr, int(families)),
            QCoreApplication::translate("CountTexts", "%n graisses", nullptr, int(faces)));
}

QString library(const LibraryState& library)
{
    // An empty text, not zero counts, while the library is not known yet.
    if (!library.isLibraryKnown())
        return {};
    return familiesAndFaces(library.families().size(), library.allRecords().size());
}

QString installedCopiesLeftOut(qsizetype files)
{
    return QCoreApplication::translate("CountTexts",
        "%n fichiers non activés avec le dossier : copies de polices déjà installées.", nullptr, int(files));
}

QString installedCopiesNotActivated(qsizetype files)
{
    return QCoreApplication::translate(
        "CountTexts", "%n fichiers non activés : copies de polices déjà installées.", nullptr, int(files));
}

} // namespace CountTexts
