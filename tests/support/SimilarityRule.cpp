/*
 * A reference similarity search. It finds the source face by PostScript name, decides whether the
 * script filter and the monospace match apply, then scores every face of another family by the dot
 * product of its vector with the source's vector. It keeps the best face of each family in the
 * order families are first met, sorts stably by descending score, and cuts the list to the limit.
 */
#include "SimilarityRule.h"

#include "core/ScriptCoverage.h"

#include <algorithm>
#include <bit>

namespace SimilarityRule {

bool madeForAnotherScript(quint64 scriptMask)
{
    quint64 scripts = 0;
    for (const char* id :
        { "arabic", "hebrew", "devanagari", "thai", "japanese", "korean", "chinese", "tamil", "bengali", "gujarati",
            "telugu", "kannada", "malayalam", "gurmukhi", "sinhala", "oriya", "myanmar", "lao", "khmer" })
        scripts |= ScriptCoverage::bit(QString::fromLatin1(id)).value();
    quint64 latin = 0;
    const QList<ScriptCoverage::Language>& rows = ScriptCoverage::all();
    // Bit i stands for row i of the coverage table. For example, with 10 Latin rows, a face
    // covering an Arabic bit and 5 Latin rows counts as made for another script, while one
    // covering 6 Latin rows does not.
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (rows.at(i).group == QLatin1String("Latin"))
            latin |= quint64(1) << i;
    }
    return (scriptMask & scripts) != 0 && 2 * std::popcount(scriptMask & latin) <= std::popcount(latin);
}

QList<std::pair<QString, float>> similar(const QList<FontRecord>& records, const QHash<QString, QList<float>>& vectors,
    const QString& source, bool latinOnly, qsizetype limit)
{
    const FontRecord* sourceFace = nullptr;
    for (const FontRecord& record : records) {
        if (record.postScriptName == source) {
            sourceFace = &record;
            break;
        }
    }
    const QList<float> target = vectors.value(source);
    if (target.isEmpty())
        return {};
    // A source that is not among the records (sourceFace null) still gets the filter when
    // latinOnly is set, and it matches proportional faces only.
    const bool filter = latinOnly && !(sourceFace && madeForAnotherScript(sourceFace->scriptMask));
    const bool monospace = sourceFace && sourceFace->isMonospace;
    QList<std::pair<QString, float>> best; // per family, in the order families are met
    QHash<QString, qsizetype> familySlots;
    for (const FontRecord& record : records) {
        if (sourceFace && record.family == sourceFace->family)
            continue;
        const auto vector = vectors.constFind(record.postScriptName);
        if (vector == vectors.constEnd())
            continue;
        if (filter && madeForAnotherScript(record.scriptMask))
            continue;
        if (record.isMonospace != monospace)
            continue;
        float score = 0;
        // Vectors of another length keep a score of 0 instead of being skipped.
        if (vector->size() == target.size()) {
            for (qsizetype k = 0; k < target.size(); ++k)
                score += target[k] * (*vector)[k];
        }
        const auto slot = familySlots.constFind(record.family);
        if (slot == familySlots.constEnd()) {
            familySlots.insert(record.family, best.size());
            best.append({ record.postScriptName, score });
        } else if (score > best[*slot].second) {
            best[*slot] = { record.postScriptName, score };
        }
    }
    // A stable sort keeps families with equal scores in the order they were first met.
    std::stable_sort(best.begin(), best.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    // A negative limit gives an empty list, and a limit past the end gives every family.
    return best.mid(0, std::max<qsizetype>(limit, 0));
}

} // namespace SimilarityRule
