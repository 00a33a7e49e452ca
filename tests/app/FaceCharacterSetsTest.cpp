/*
 * Checks that the shared character-set cache gives one range object to faces whose characters
 * match, and a separate one otherwise. It also checks that cached contents equal a direct read of
 * the file.
 */
#include "app/FaceCharacterSets.h"

#include <gtest/gtest.h>

#include <QFileInfo>

namespace {

// Builds a face record for a fixture font; the size is read from the file on disk, so the record
// carries the file's real length.
FontRecord fixtureFace(const char* postScriptName, const char* file)
{
    FontRecord face;
    face.postScriptName = QString::fromLatin1(postScriptName);
    face.filePath = QStringLiteral(GLYPHORA_FIXTURES_DIR "/fonts/") + QString::fromLatin1(file);
    face.fileSize = QFileInfo(face.filePath).size();
    return face;
}

} // namespace

TEST(FaceCharacterSets, facesMappingTheSameCharactersShareOneSet)
{
    const auto sets = std::make_shared<FaceCharacterSets>();
    const FontRecord regular = fixtureFace("GlyphoraFixture-Regular", "plain-regular.ttf");
    const FontRecord bold = fixtureFace("GlyphoraFixture-Bold", "plain-bold.ttf");
    const FontRecord multi = fixtureFace("GlyphoraMulti-Regular", "french-cyrillic.ttf");

    const std::shared_ptr<const FaceCharacterSets::Ranges> regularSet = sets->ranges(regular);
    const std::shared_ptr<const FaceCharacterSets::Ranges> boldSet = sets->ranges(bold);
    const std::shared_ptr<const FaceCharacterSets::Ranges> multiSet = sets->ranges(multi);
    ASSERT_TRUE(regularSet && boldSet && multiSet);
    EXPECT_EQ(*regularSet, *FaceCharacterSets::read(regular));
    EXPECT_EQ(*multiSet, *FaceCharacterSets::read(multi));
    // These compare pointers, not contents: two faces with equal character sets must get the very
    // same shared object from the cache.
    EXPECT_EQ(regularSet, boldSet);
    EXPECT_NE(regularSet, multiSet);
    // Ж is a Cyrillic letter, found only in the French-and-Cyrillic fixture.
    EXPECT_TRUE(FaceCharacterSets::covers(*multiSet, U'Ж'));
    EXPECT_FALSE(FaceCharacterSets::covers(*regularSet, U'Ж'));
}
