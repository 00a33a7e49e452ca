#pragma once

#include <QString>

class LibraryState;

// Texts made of several counts, each with its own plural form, said the same wherever they are shown.
namespace CountTexts {

// "%n familles · %n graisses" of the whole library (the sidebar's footer, the Settings window).
QString familiesAndFaces(qsizetype families, qsizetype faces);
// familiesAndFaces of the library; nothing while that is not known yet (LibraryState::isLibraryKnown).
QString library(const LibraryState& library);
// What a watched folder's count adds when whole-folder activations leave files out: how many, and that
// they are copies of installed fonts (LibraryState::installedCopies).
QString installedCopiesLeftOut(qsizetype files);
// What an activation of many files at once tells when it left copies of installed fonts unlinked.
QString installedCopiesNotActivated(qsizetype files);

} // namespace CountTexts
