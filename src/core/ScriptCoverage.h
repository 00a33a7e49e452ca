#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <functional>
#include <optional>

// The fixed table of languages, scripts and typographic sets a face can cover. A row's position is
// its bit in a face's coverage mask, so the order is binding: stored masks depend on it.
namespace ScriptCoverage {

struct Language {
    QString id; // stable lower-case key
    QString label; // translated once, when the table is first built
    QList<char32_t> required;
    QString group; // "Latin", "Ecritures" or "Typographie"
};

// Built once on first use, from any thread, and shared read-only afterwards.
const QList<Language>& all();

// Bit i is set when every required character of row i is present; no partial coverage.
quint64 mask(const std::function<bool(char32_t)>& hasCharacter);
// Reads the face's own Unicode cmap. The face's selected charmap is left as it was.
quint64 mask(FT_Face face);

// 1 << row index; nothing for an unknown id (exact, case-sensitive comparison).
std::optional<quint64> bit(const QString& id);
// The rows whose bits are set, in table order.
QList<Language> languages(quint64 mask);
// The distinct groups in the order they first occur in the table.
QStringList groups();
// The display label of a group; any other text comes back unchanged.
QString groupLabel(const QString& group);

} // namespace ScriptCoverage
