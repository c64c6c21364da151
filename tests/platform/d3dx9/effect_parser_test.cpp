/*
 * Tests for ParseEffectText, which turns effect source into an EffectText of parameters and
 * techniques, each technique holding passes of state assignments. ParseOrFail is the shared helper
 * for texts that must parse, and reports the parser's error message when they don't. The tests
 * check the program's environment effect field by field, the smaller syntax forms, the exact error
 * line for each malformed text, and that every truncation inside a technique is refused. On
 * failure the output object must end up empty, even if it held entries before the call.
 */
#include "platform/d3dx9/effect_parser.h"

#include <gtest/gtest.h>

#include "platform/d3dx9/cube_effect_text.h"

namespace {

// Returns the parsed effect and turns a failed parse into a test failure that prints the parser's
// error text.
EffectText ParseOrFail(std::string_view text)
{
    EffectText effect;
    std::string error;
    EXPECT_TRUE(ParseEffectText(text, &effect, &error)) << error;
    return effect;
}

TEST(EffectParser, ReadsTheEnvironmentEffect)
{
    // Pins the length of the effect text, so the indices and line number checked below still refer
    // to this exact text.
    ASSERT_EQ(kCubeEffectText.size(), 1254u);
    const EffectText effect = ParseOrFail(kCubeEffectText);

    // Parameters keep their declaration order, which the loop below compares index by index.
    ASSERT_EQ(effect.parameters.size(), 6u);
    const struct {
        const char* name;
        EffectParameterKind kind;
    } parameters[] = {
        {"texCubeMap", EffectParameterKind::Texture}, {"texSphereMap", EffectParameterKind::Texture},
        {"matWorld", EffectParameterKind::Matrix},    {"matView", EffectParameterKind::Matrix},
        {"matProject", EffectParameterKind::Matrix},  {"matWorldView", EffectParameterKind::Matrix},
    };
    for (size_t i = 0; i < std::size(parameters); ++i) {
        EXPECT_EQ(effect.parameters[i].name, parameters[i].name);
        EXPECT_EQ(effect.parameters[i].kind, parameters[i].kind) << parameters[i].name;
    }

    ASSERT_EQ(effect.techniques.size(), 2u);
    const EffectTechniqueText* cube = effect.FindTechnique("Cube");
    ASSERT_NE(cube, nullptr);
    ASSERT_EQ(cube->passes.size(), 1u);
    // Assignments are kept in source order, so states[4] is the fifth assignment of the Cube pass.
    const auto& states = cube->passes[0].assignments;
    ASSERT_EQ(states.size(), 15u);
    EXPECT_EQ(states[0].state, "VertexShader");
    EXPECT_EQ(states[0].value.kind, EffectValueKind::Null);
    EXPECT_EQ(states[1].state, "WorldTransform");
    EXPECT_EQ(states[1].value.kind, EffectValueKind::Reference);
    EXPECT_EQ(states[1].value.text, "matWorld");
    EXPECT_EQ(states[4].state, "Texture");
    EXPECT_EQ(states[4].value.text, "texCubeMap");
    EXPECT_EQ(states[13].state, "TexCoordIndex");
    EXPECT_EQ(states[13].value.kind, EffectValueKind::Name);
    EXPECT_EQ(states[13].value.text, "CameraSpaceReflectionVector");
    // Line numbers count from 1 and give the line the assignment sits on in the effect text.
    EXPECT_EQ(states[14].line, 25);

    const EffectTechniqueText* sphere = effect.FindTechnique("Sphere");
    ASSERT_NE(sphere, nullptr);
    ASSERT_EQ(sphere->passes.size(), 1u);
    const auto& sphereStates = sphere->passes[0].assignments;
    ASSERT_EQ(sphereStates.size(), 10u);
    EXPECT_EQ(sphereStates[0].value.kind, EffectValueKind::Shader);
    // Shader values keep the raw text of their decl and asm blocks rather than parsing them.
    EXPECT_EQ(sphereStates[0].value.declText, "\n");
    // rfind with start position 0 can only match at the beginning, so this checks that the
    // assembly text starts with the version line.
    EXPECT_EQ(sphereStates[0].value.asmText.rfind("\nvs.1.1\n", 0), 0u);
    EXPECT_NE(sphereStates[0].value.asmText.find("mov oT0.zw, c64.z\n"), std::string::npos);
    // The bracketed index is stored apart from the state name, here 4.
    EXPECT_EQ(sphereStates[2].state, "VertexShaderConstant4");
    EXPECT_EQ(sphereStates[2].index, 4u);
    EXPECT_EQ(sphereStates[2].value.text, "matProject");
}

TEST(EffectParser, AcceptsCommentsNumbersAndUnnamedPasses)
{
    const EffectText effect = ParseOrFail(
        "// a comment\nmatrix m; /* block\ncomment */\n"
        "technique T { pass { TexCoordIndex[1] = 2; MipFilter[0] = -1.5f; WorldTransform[2] = <m>; } }\n");
    ASSERT_EQ(effect.techniques.size(), 1u);
    const auto& states = effect.techniques[0].passes.at(0).assignments;
    ASSERT_EQ(states.size(), 3u);
    EXPECT_EQ(states[0].index, 1u);
    EXPECT_EQ(states[0].value.kind, EffectValueKind::Number);
    EXPECT_EQ(states[0].value.text, "2");
    // Numbers are kept as written, sign and suffix included, not converted.
    EXPECT_EQ(states[1].value.text, "-1.5f");
    EXPECT_EQ(states[2].line, 4);
}

TEST(EffectParser, RejectsMalformedTexts)
{
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"matrix m", "line 1: expected ';', found the end of the text"},
        {"float f;", "line 1: unsupported parameter type 'float'"},
        {"matrix m;\nmatrix m;", "line 2: parameter 'm' declared twice"},
        {"technique T {}\ntechnique T {}", "line 2: technique 'T' defined twice"},
        {"technique { }", "line 1: expected a technique name, found '{'"},
        {"technique T { pas P { } }", "line 1: expected 'pass', found 'pas'"},
        {"technique T {\npass P {\nTexture[0] = <missing>;\n} }", "line 3: unknown parameter 'missing'"},
        {"technique T { pass P { ColorOp[0] Modulate; } }", "line 1: expected '=', found 'M'"},
        {"technique T { pass P { ColorOp[0] = Modulate } }", "line 1: expected ';', found '}'"},
        {"technique T { pass P { ColorOp[x] = Modulate; } }", "line 1: expected a number, found 'x'"},
        {"technique T { pass P { ColorOp[1.5] = Modulate; } }",
         "line 1: state index '1.5' is not a small whole number"},
        {"technique T { pass P { X = 1.2.3; } }", "line 1: malformed number '1.2.3'"},
        {"technique T { pass P { X = 12ab; } }", "line 1: malformed number '12ab'"},
        {"technique T { pass P { VertexShader = decl { } vs { }; } }", "line 1: expected 'asm', found 'vs'"},
        {"technique T { pass P { VertexShader = asm { vs.1.1 ", "line 1: shader block not closed"},
        {"matrix m; /* never closed", "line 1: comment not closed"},
        {"#include \"x.fx\"", "line 1: expected a parameter type or 'technique', found '#'"},
        {"technique T { pass P { } ", "line 1: expected 'pass' or '}', found the end of the text"},
    };
    for (const auto& broken : cases) {
        EffectText effect;
        // A stale entry is planted first, so the check below proves that a failed parse clears
        // earlier contents instead of leaving them behind.
        effect.parameters.push_back({"stale", "stale", EffectParameterKind::Matrix});
        std::string error;
        EXPECT_FALSE(ParseEffectText(broken.text, &effect, &error)) << broken.text;
        EXPECT_EQ(error, broken.error) << broken.text;
        EXPECT_TRUE(effect.parameters.empty() && effect.techniques.empty()) << broken.text;
    }
}

// Cutting the text anywhere inside its last technique must fail cleanly, never read past the cut.
TEST(EffectParser, RejectsEveryCutInsideATechnique)
{
    const size_t lastTechnique = kCubeEffectText.find("technique Sphere");
    // Covers every prefix from one character past the start of "technique Sphere" up to two
    // characters short of the full text, since length + 1 < size stops at size - 2.
    for (size_t length = lastTechnique + 1; length + 1 < kCubeEffectText.size(); ++length) {
        const std::string cut(kCubeEffectText.substr(0, length));
        EffectText effect;
        std::string error;
        EXPECT_FALSE(ParseEffectText(cut, &effect, &error)) << "cut at " << length;
    }
}

}  // namespace
