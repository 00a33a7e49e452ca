/*
 * Translates through the installed translators; a null context is passed as an empty one.
 */
#include "ui/widgets/TextKey.h"

#include <QCoreApplication>

QString TextKey::text() const
{
    if (isNull())
        return {};
    return QCoreApplication::translate(context ? context : "", source);
}
