#include "app/CountTexts.h"

#include "app/AppState.h"

#include <QCoreApplication>

namespace CountTexts {

QString familiesAndFaces(qsizetype families, qsizetype faces)
{
    return QCoreApplication::translate("CountTexts", "%1 · %2")
        .arg(QCoreApplication::translate("CountTexts", "%n familles", nullptr, int(families)),
            QCoreApplication::translate("CountTexts", "%n graisses", nullptr, int(faces)));
}

QString library(const AppState& state)
{
    if (!state.isLibraryKnown())
        return {};
    return familiesAndFaces(state.families().size(), state.allRecords().size());
}

} // namespace CountTexts
