#include "app/CountTexts.h"

#include <QCoreApplication>

namespace CountTexts {

QString familiesAndFaces(qsizetype families, qsizetype faces)
{
    return QCoreApplication::translate("CountTexts", "%1 · %2")
        .arg(QCoreApplication::translate("CountTexts", "%n familles", nullptr, int(families)),
            QCoreApplication::translate("CountTexts", "%n graisses", nullptr, int(faces)));
}

} // namespace CountTexts
