#pragma once

#include <QString>

class AppState;

// Texts made of several counts, each with its own plural form, said the same wherever they are shown.
namespace CountTexts {

// "%n familles · %n graisses" of the whole library (the sidebar's footer, the Settings window).
QString familiesAndFaces(qsizetype families, qsizetype faces);
// familiesAndFaces of the state's library; nothing while that is not known yet (LibraryState::isLibraryKnown).
QString library(const AppState& state);
// What a watched folder's count adds when whole-folder activations leave files out: how many, and that
// they are copies of installed fonts (LibraryState::installedCopies).
QString installedCopiesLeftOut(qsizetype files);

} // namespace CountTexts
