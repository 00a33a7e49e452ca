#pragma once

#include <QCollatorSortKey>
#include <QSet>
#include <QString>
#include <QStringList>

// Text rules shared by the whole program: equality is canonical equivalence (compare NFC forms),
// "plain order" compares Unicode scalar values of NFC texts, names shown sorted use the localized
// standard comparison of the interface language, and search folds case and diacritics.
namespace Text {

QString nfc(const QString& text);
bool canonicallyEqual(const QString& a, const QString& b);
// The set of the NFC forms, so canonically equivalent texts meet as one key.
QSet<QString> nfcSet(const QSet<QString>& texts);

// Scalar-value order of the NFC texts: neither locale- nor case-aware (upper case before lower case).
int plainCompare(const QString& a, const QString& b);
inline bool plainLess(const QString& a, const QString& b)
{
    return plainCompare(a, b) < 0;
}

// Case-insensitive, digit runs compared as numbers, in the interface language. Safe from any thread
// (each thread keeps its own collator).
int localizedCompare(const QString& a, const QString& b);
inline bool localizedLess(const QString& a, const QString& b)
{
    return localizedCompare(a, b) < 0;
}
void sortLocalized(QStringList& list);
// A key whose comparison orders texts exactly as localizedCompare does, for sorting many texts: each
// text is collated once instead of once per comparison. Keys of different languages never meet.
QCollatorSortKey localizedSortKey(const QString& text);

// Case- and diacritic-insensitive form for search: decompose, drop combining marks, full case folding
// ("Straße" and "STRASSE" fold alike).
QString fold(const QString& text);

// Leading and trailing white space and new lines removed.
QString trimmed(const QString& text);

} // namespace Text
