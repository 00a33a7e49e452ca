#pragma once

#include "core/FontRecord.h"

#include <QHash>
#include <QList>
#include <QString>

#include <utility>

// The similar-font search worked out plainly, one record after another, for tests to hold the index's
// search and the panel against: the best face of each other family, best first, at most `limit`.
namespace SimilarityRule {

// A face drawn for Arabic, Hebrew, an Indic, South-East or East Asian script: it covers one of them and
// no more than half of the coverage table's Latin rows.
bool madeForAnotherScript(quint64 scriptMask);

// (PostScript name, score) pairs. Scores are single-precision dot products summed in index order; the
// source's family is left out, faces without a vector too, and so are, with latinOnly and a source not
// made for another script, the faces made for one; a monospaced source meets monospaced faces only.
QList<std::pair<QString, float>> similar(const QList<FontRecord>& records, const QHash<QString, QList<float>>& vectors,
    const QString& source, bool latinOnly, qsizetype limit);

} // namespace SimilarityRule
