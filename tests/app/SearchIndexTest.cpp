// The one walk over the whole search buffer against the test of each entry on its own.
#include "app/SearchIndex.h"

#include <gtest/gtest.h>

namespace {

FontFamily familyNamed(const QString& name, const QString& postScriptName)
{
    FontRecord face;
    face.family = name;
    face.postScriptName = postScriptName;
    return { name, { face } };
}

TEST(SearchIndex, matchingEntriesAnswersAsEachEntryTestedAlone)
{
    // Entries end to end: "ab ab", "ba ba", "aa aa", "b b", "abc abc-x"; a needle may run across a boundary
    // ("aba" spans the first two) or sit at an entry's very start or end.
    SearchIndex index;
    index.build({ familyNamed(QStringLiteral("ab"), QStringLiteral("ab")),
        familyNamed(QStringLiteral("ba"), QStringLiteral("ba")),
        familyNamed(QStringLiteral("aa"), QStringLiteral("aa")), familyNamed(QStringLiteral("b"), QStringLiteral("b")),
        familyNamed(QStringLiteral("abc"), QStringLiteral("abc-x")) });
    ASSERT_EQ(index.size(), 5);
    const QStringList needles
        = { QString(), QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("ab"), QStringLiteral("ba"),
              QStringLiteral("aba"), QStringLiteral("bb"), QStringLiteral("b ba"), QStringLiteral("ab ab"),
              QStringLiteral("ab abb"), QStringLiteral("x"), QStringLiteral("-x"), QStringLiteral("b b"),
              QStringLiteral(" "), QStringLiteral("z"), QStringLiteral("abc abc-x and more"), QStringLiteral("AB") };
    for (const QString& text : needles) {
        SCOPED_TRACE(qPrintable(text));
        const QByteArray needle = SearchIndex::needle(text);
        std::vector<qsizetype> expected;
        for (qsizetype i = 0; i < index.size(); ++i) {
            if (index.matches(i, needle))
                expected.push_back(i);
        }
        EXPECT_EQ(index.matchingEntries(needle), expected);
    }
    EXPECT_TRUE(SearchIndex().matchingEntries("a").empty());
}

} // namespace
