/*
 * Checks the filter's scope list and its order, the round trip from each scope to its raw string
 * and back, the French labels, and the totals that counts() gathers from families and a per-family
 * callback.
 */
#include "adobe/AdobeFilter.h"

#include <gtest/gtest.h>

TEST(AdobeFilter, scopesAndTheirRawValues)
{
    using Scope = AdobeFilter::Scope;
    EXPECT_EQ(AdobeFilter::allScopes(), (QList<Scope> { Scope::active, Scope::inactive, Scope::all }));
    for (const Scope scope : AdobeFilter::allScopes())
        EXPECT_EQ(AdobeFilter::scopeFromRawValue(AdobeFilter::rawValue(scope)), scope);
    EXPECT_EQ(AdobeFilter::rawValue(Scope::inactive), QStringLiteral("inactive"));
    // Raw strings match exactly: a different case, an empty string, an unknown word and a trailing
    // space are all refused.
    for (const char* other : { "Active", "", "none", "all " })
        EXPECT_FALSE(AdobeFilter::scopeFromRawValue(QString::fromLatin1(other)).has_value()) << other;
    EXPECT_EQ(AdobeFilter::label(Scope::active), QStringLiteral("Actives sur cet ordinateur"));
    EXPECT_EQ(AdobeFilter::label(Scope::inactive), QStringLiteral("Non actives"));
    EXPECT_EQ(AdobeFilter::label(Scope::all), QStringLiteral("Toutes"));
}

TEST(AdobeFilter, countsAddUpEveryFamily)
{
    auto family = [](const QString& name, int fonts, int active) {
        AdobeFontFamily result { name, {} };
        for (int i = 0; i < fonts; ++i)
            result.entries.append({ name + QString::number(i), name, {}, {}, i < active, false });
        return result;
    };
    const QList<AdobeFontFamily> families
        = { family(QStringLiteral("A"), 4, 3), family(QStringLiteral("B"), 3, 1), family(QStringLiteral("C"), 5, 0) };
    const AdobeFilter::Counts counts = AdobeFilter::counts(
        families, [](const AdobeFontFamily& f) { return f.name == QLatin1String("C") ? qsizetype(2) : qsizetype(0); });
    // The expected values trace from the fixture: the flagged entries, 3+1, give 4; all entries,
    // 4+3+5, give 12; A and B are the two families with a flagged entry; and the callback returns
    // 2 for C alone.
    EXPECT_EQ(counts, (AdobeFilter::Counts { 4, 2, 12, 2 }));
    // With no families the result equals a default Counts, whatever the callback returns.
    EXPECT_EQ(AdobeFilter::counts({}, [](const AdobeFontFamily&) { return qsizetype(1); }), AdobeFilter::Counts {});
}
