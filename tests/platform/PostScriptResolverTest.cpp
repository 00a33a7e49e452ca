/*
 * Tests PostScriptResolver, which maps a PostScript name to a FaceLocation. The shared resolver
 * answers from what FontSystem's last enumeration listed, including a variable font's named
 * instances and each member of a collection. Given a file path, a resolver looks in that file and,
 * when the file lacks the name, falls back to what it already knows, such as names passed to
 * remember. Names are matched under Unicode canonical equivalence.
 */
#include "platform/PostScriptResolver.h"
#include "platform/FontSystem.h"

#include "Sandbox.h"

#include <gtest/gtest.h>

TEST(PostScriptResolver, findsInstancesAndCollectionFacesOfTheLastEnumeration)
{
    Sandbox sandbox({ Sandbox::fixturesFolder() + QStringLiteral("/fonts") });
    // The resolver knows only the names of the last enumeration, so one is run over the sandbox's
    // fonts folder before any lookup.
    FontSystem::availableDescriptors(true);
    const PostScriptResolver& resolver = PostScriptResolver::shared();

    const QString variable = Sandbox::fixture(QStringLiteral("variable-named-instances.ttf"));
    const QString collection = Sandbox::fixture(QStringLiteral("collection.ttc"));
    // Each named instance resolves to the variable file with a face index of its own, not the
    // plain face's 0, and Light and Bold differ in it.
    EXPECT_EQ(resolver.resolve(QStringLiteral("GlyphoraVariable-Light")), (FaceLocation { variable, 0x10000 }));
    EXPECT_EQ(resolver.resolve(QStringLiteral("GlyphoraVariable-Bold")), (FaceLocation { variable, 0x30000 }));
    EXPECT_EQ(resolver.resolve(QStringLiteral("GlyphoraPair-Bold")), (FaceLocation { collection, 1 }));
    EXPECT_EQ(resolver.resolve(QStringLiteral("GlyphoraPair-Regular")), (FaceLocation { collection, 0 }));
    // A name no listed face carries gives nothing, even one that begins like the variable family's
    // names; an empty name does too.
    EXPECT_EQ(resolver.resolve(QStringLiteral("GlyphoraVariable_300wght")), std::nullopt);
    EXPECT_EQ(resolver.resolve(QString()), std::nullopt);
}

TEST(PostScriptResolver, readsTheGivenFileForNamesNoEnumerationListed)
{
    Sandbox sandbox;
    const QString folder = sandbox.copyFixtures(QStringLiteral("unlisted"),
        { QStringLiteral("collection.ttc"), QStringLiteral("variable-named-instances.ttf") });
    const QString collection = folder + QStringLiteral("/collection.ttc");
    const QString variable = folder + QStringLiteral("/variable-named-instances.ttf");
    // A resolver of its own, not the shared one, so no enumeration has filled it; remember seeds
    // it with a single name from another file.
    PostScriptResolver resolver;
    const FaceLocation elsewhere { QStringLiteral("/elsewhere/Other.ttf"), 0 };
    resolver.remember(QStringLiteral("Other-Regular"), elsewhere);

    // Without a path the collection's names are unknown, as only Other-Regular was remembered.
    EXPECT_EQ(resolver.resolve(QStringLiteral("GlyphoraPair-Bold")), std::nullopt);
    EXPECT_EQ(resolver.resolve(QStringLiteral("GlyphoraPair-Bold"), collection), (FaceLocation { collection, 1 }));
    EXPECT_EQ(
        resolver.resolve(QStringLiteral("GlyphoraVariable-Bold"), variable), (FaceLocation { variable, 0x30000 }));
    // A name the file does not hold falls back to what the enumerations know, else nothing.
    EXPECT_EQ(resolver.resolve(QStringLiteral("Other-Regular"), collection), elsewhere);
    EXPECT_EQ(resolver.resolve(QStringLiteral("Missing-Regular"), collection), std::nullopt);
    // A path to a file that does not exist gives nothing, since GlyphoraPair-Bold was never
    // remembered either.
    EXPECT_EQ(
        resolver.resolve(QStringLiteral("GlyphoraPair-Bold"), folder + QStringLiteral("/gone.ttf")), std::nullopt);
}

TEST(PostScriptResolver, namesCompareByCanonicalEquivalence)
{
    PostScriptResolver resolver;
    const FaceLocation location { QStringLiteral("/fonts/Cafe.ttf"), 2 };
    // The stored name spells é as e followed by a combining acute accent, the looked-up one as the
    // precomposed character; the two are canonically equivalent, so the lookup matches.
    resolver.remember(QStringLiteral("Cafe\u0301-Regular"), location);
    EXPECT_EQ(resolver.resolve(QStringLiteral("Caf\u00e9-Regular")), location);
}
