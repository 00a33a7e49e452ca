#pragma once

#include "core/FontFamily.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>
#include <vector>

// One folded byte string per family (its name, then each face's PostScript name, foundry and designer),
// built once per record list, so that a keystroke in the search field folds only the typed text and
// compares bytes. Entries sit end to end in one buffer; a match never spans two families.
class SearchIndex {
public:
    // What the folded texts depend on besides the faces: a text folded under another revision is folded
    // again. Raised whenever text() or the folding changes.
    static constexpr int kFoldRevision = 1;

    // Entry i belongs to families[i]; a name seen twice keeps the index of its first family.
    void build(const QList<FontFamily>& families);
    // The same over texts already folded (needle(text(family)) of each family, as a save kept them); the
    // families are folded again when the counts differ.
    void build(const QList<FontFamily>& families, const QList<QByteArray>& folded);
    void clear();

    qsizetype size() const { return qsizetype(m_offsets.size()) - 1; }
    QByteArrayView entry(qsizetype index) const;
    // The entry of the first family with that name (canonically equivalent names are one name).
    std::optional<qsizetype> indexOf(const QString& familyName) const;

    // The family's search text before folding.
    static QString text(const FontFamily& family);
    // The same family's text folded, its faces at their positions in records.
    static QByteArray foldedText(const FontIndexer::FamilyPositions& family, const QList<FontRecord>& records);
    // The UTF-8 bytes of the whole text folded as the entries are: no trimming, spaces count.
    static QByteArray needle(const QString& search);
    // Byte-substring test; an empty needle is found nowhere.
    static bool contains(QByteArrayView haystack, QByteArrayView needle);
    // False as well for an index outside the entries.
    bool matches(qsizetype index, QByteArrayView needle) const;
    // The indexes of the entries that contain the needle, in order: what matches() answers for each entry,
    // found in one walk over the whole buffer that leaves an entry at its first match.
    std::vector<qsizetype> matchingEntries(QByteArrayView needle) const;

private:
    QByteArray m_bytes;
    std::vector<qsizetype> m_offsets { 0 }; // entry i is m_bytes[m_offsets[i], m_offsets[i + 1])
    QHash<QString, qsizetype> m_indexByName; // NFC name → index
};
