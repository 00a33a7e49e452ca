// The readable summary of a filter set.
#include "app/AppState.h"

#include "core/ScriptCoverage.h"
#include "platform/Text.h"

#include <algorithm>

// Builds one clause per active criterion in a fixed order, joined by " · "; when no criterion is
// set, the "Aucun critère" text is returned instead.
QString AppState::summary(const Filters& filters)
{
    QStringList clauses;
    if (!filters.search.isEmpty())
        clauses.append(tr("recherche « %1 »").arg(filters.search));
    if (!filters.classes.empty()) {
        QStringList labels;
        for (const FontClass fontClass : filters.classes)
            labels.append(FontClasses::label(fontClass));
        // Class labels and tags are sorted so that the same set always reads the same, whatever
        // order the set holds them in.
        std::sort(labels.begin(), labels.end(), Text::plainLess);
        clauses.append(labels.join(QStringLiteral(", ")));
    }
    if (!filters.tags.isEmpty()) {
        QStringList tags = filters.tags.values();
        std::sort(tags.begin(), tags.end(), Text::plainLess);
        clauses.append(tr("tags : %1").arg(tags.join(QStringLiteral(", "))));
    }
    if (filters.onlyVariable)
        clauses.append(tr("variables"));
    if (filters.onlyMonospace)
        clauses.append(tr("monospace"));
    if (filters.onlyColor)
        clauses.append(tr("couleur"));
    if (filters.onlyItalic)
        clauses.append(tr("italiques"));
    if (filters.hideItalic)
        clauses.append(tr("sans italiques"));
    if (filters.languageBits != 0) {
        QStringList labels;
        // Languages keep the order in which ScriptCoverage::languages returns them for the set
        // bits; they are not sorted like classes and tags.
        for (const ScriptCoverage::Language& language : ScriptCoverage::languages(filters.languageBits))
            labels.append(language.label);
        clauses.append(labels.join(QStringLiteral(", ")));
    }
    // Shown only when the range differs from the default-constructed one.
    if (filters.weightRange != Filters::WeightRange()) {
        clauses.append(
            tr("graisse %1–%2")
                .arg(QString::number(filters.weightRange.lower), QString::number(filters.weightRange.upper)));
    }
    if (filters.riskyLicenseOnly)
        clauses.append(tr("licence restrictive"));
    if (!filters.requiredGlyphs.isEmpty())
        clauses.append(tr("glyphes « %1 »").arg(filters.requiredGlyphs));
    if (clauses.isEmpty())
        return tr("Aucun critère");
    return clauses.join(QStringLiteral(" · "));
}
