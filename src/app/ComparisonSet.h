#pragma once

#include <QString>
#include <QStringList>

// The comparison sets of the library and of the Google Fonts pane: at most four entries, canonically
// equivalent names being one entry (letter case still counts).
namespace ComparisonSet {

constexpr int kLimit = 4;

// Removes the text when present, else appends it while the list holds fewer than four; true on a change.
bool toggle(QStringList& list, const QString& text);

} // namespace ComparisonSet
