/*
 * Returns a key's translated text, or an empty string for a null key.
 */
#include "ui/TextKey.h"

#include <QCoreApplication>

QString TextKey::text() const
{
    if (isNull())
        return {};
    // A key without a context is looked up under the empty context.
    return QCoreApplication::translate(context ? context : "", source);
}
