#pragma once

#include <QString>

// A fixed interface text kept as its French source and its translation context, looked up in the
// translation table when shown. Callers write the source through QT_TRANSLATE_NOOP so lupdate sees it:
//     TextKey{"Field", QT_TRANSLATE_NOOP("Field", "Copier")}
// Texts that come from data are never wrapped in a key: components take those as plain QString.
struct TextKey {
    const char* context = nullptr;
    const char* source = nullptr;

    bool isNull() const { return source == nullptr; }
    // The translated text; empty for a null key.
    QString text() const;
};
