/*
 * Checks the embedded effect source. Its counted length stops short of a trailing NUL, it holds no
 * NUL or carriage return, it starts and ends with known lines, and its Cube technique binds the
 * matrices and cube texture the scene sets.
 */
#include "resources/effect_text.h"

#include <gtest/gtest.h>

#include <string_view>

namespace {

std::string_view Text()
{
    return {effectText, effectTextLength};
}

TEST(EffectText, IsTheWholeSourceWithUnixLineEndsAndNoTerminatorCounted)
{
    // The byte just past the counted length is the terminator, so effectTextLength leaves it out.
    EXPECT_EQ(effectText[effectTextLength], '\0');
    EXPECT_EQ(Text().find('\0'), std::string_view::npos);
    EXPECT_EQ(Text().find('\r'), std::string_view::npos);
    EXPECT_TRUE(Text().starts_with("textureCUBE texCubeMap;\n"));
    EXPECT_TRUE(Text().ends_with("ColorArg1[0] = Texture;\n}\n}\n"));
}

TEST(EffectText, CubeTechniqueCarriesTheParametersTheSceneSets)
{
    for (std::string_view line :
         {"technique Cube\n{\npass P0\n", "WorldTransform[0] = <matWorld>;\n", "ViewTransform = <matView>;\n",
          "ProjectionTransform = <matProject>;\n", "Texture[0] = <texCubeMap>;\n",
          "TexCoordIndex[0] = CameraSpaceReflectionVector;\n", "TextureTransformFlags[0] = Count3;\n"}) {
        EXPECT_NE(Text().find(line), std::string_view::npos) << line;
    }
}

}  // namespace
