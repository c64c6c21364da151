// Parses the text of a D3DX effect into parameters, techniques, passes and state
// assignments. Pure text work: what each state means to the device is decided by the effect.
//
// Understood: parameter declarations "type name;" for texture, texture2D, texture3D,
// textureCUBE and matrix; "technique Name { pass Name { State[index] = value; ... } }";
// values null, <parameter>, a name (Linear, Clamp, ...), a number, and a shader block
// "decl { ... } asm { ... }" (kept as text, never compiled); // and /* */ comments.
// Not understood (a parse error): preprocessor lines, annotations, initialisers,
// functions and HLSL, other parameter types.
#pragma once

#include <string>
#include <string_view>
#include <vector>

enum class EffectParameterKind { Texture, Matrix };

struct EffectParameter {
    std::string type;  // as written, e.g. "textureCUBE"
    std::string name;
    EffectParameterKind kind;
};

enum class EffectValueKind { Null, Reference, Name, Number, Shader };

struct EffectValue {
    EffectValueKind kind = EffectValueKind::Null;
    std::string text;      // parameter name, value name or number as written
    std::string declText;  // Shader: contents of the decl block
    std::string asmText;   // Shader: contents of the asm block
};

struct EffectStateAssignment {
    std::string state;   // e.g. "ColorOp"
    unsigned index = 0;  // the [n] after the state, 0 when absent
    EffectValue value;
    int line = 0;
};

struct EffectPassText {
    std::string name;
    std::vector<EffectStateAssignment> assignments;
};

struct EffectTechniqueText {
    std::string name;
    std::vector<EffectPassText> passes;
};

struct EffectText {
    std::vector<EffectParameter> parameters;
    std::vector<EffectTechniqueText> techniques;

    const EffectParameter* FindParameter(std::string_view name) const;
    const EffectTechniqueText* FindTechnique(std::string_view name) const;
};

// Names in effect text are not case sensitive.
bool SameNoCase(std::string_view a, std::string_view b);

// False on malformed text, with "line N: what was wrong" in *error.
bool ParseEffectText(std::string_view text, EffectText* effect, std::string* error);
