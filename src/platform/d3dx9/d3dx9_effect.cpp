// ID3DXEffect over parsed effect text: each pass is a list of fixed-function
// device calls, some taking their value from a matrix or texture parameter.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/d3dx9/d3dx9.h"
#include "platform/d3dx9/d3dx9_buffer.h"
#include "platform/d3dx9/effect_parser.h"
#include "platform/win32/com_object.h"
#include "platform/win32/debug_log.h"
#include "platform/win32/out_of_memory.h"

namespace {

// Which device call a compiled state turns into; Apply has one case for each value, and
// ShaderConstant only ever yields E_NOTIMPL.
enum class StateTarget { VertexShader, PixelShader, Transform, Texture, Sampler, TextureStage, ShaderConstant };

// A symbolic spelling that a state accepts, with the DWORD it stands for.
struct NamedValue {
    const char* name;
    DWORD value;
};

struct StateInfo {
    const char* name;
    StateTarget target;
    DWORD type;                      // sampler, stage or transform state; 0 where none
    std::vector<NamedValue> values;  // the names the state takes besides plain numbers
};

// CompileState matches these lists without regard to case when a sampler or texture-stage state is
// given a name instead of a number; each state accepts only the names in its own list.
const std::vector<NamedValue> kFilters{
    {"None", D3DTEXF_NONE}, {"Point", D3DTEXF_POINT}, {"Linear", D3DTEXF_LINEAR}, {"Anisotropic", D3DTEXF_ANISOTROPIC}};
const std::vector<NamedValue> kAddresses{{"Wrap", D3DTADDRESS_WRAP},
                                         {"Mirror", D3DTADDRESS_MIRROR},
                                         {"Clamp", D3DTADDRESS_CLAMP},
                                         {"Border", D3DTADDRESS_BORDER},
                                         {"MirrorOnce", D3DTADDRESS_MIRRORONCE}};
const std::vector<NamedValue> kTextureOps{
    {"Disable", D3DTOP_DISABLE},   {"SelectArg1", D3DTOP_SELECTARG1}, {"SelectArg2", D3DTOP_SELECTARG2},
    {"Modulate", D3DTOP_MODULATE}, {"Modulate2x", D3DTOP_MODULATE2X}, {"Modulate4x", D3DTOP_MODULATE4X},
    {"Add", D3DTOP_ADD},           {"AddSigned", D3DTOP_ADDSIGNED},   {"Subtract", D3DTOP_SUBTRACT}};
const std::vector<NamedValue> kTextureArgs{{"Diffuse", D3DTA_DIFFUSE},   {"Current", D3DTA_CURRENT},
                                           {"Texture", D3DTA_TEXTURE},   {"TFactor", D3DTA_TFACTOR},
                                           {"Specular", D3DTA_SPECULAR}, {"Temp", D3DTA_TEMP}};
const std::vector<NamedValue> kTexCoordIndices{{"PassThru", D3DTSS_TCI_PASSTHRU},
                                               {"CameraSpaceNormal", D3DTSS_TCI_CAMERASPACENORMAL},
                                               {"CameraSpacePosition", D3DTSS_TCI_CAMERASPACEPOSITION},
                                               {"CameraSpaceReflectionVector", D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR},
                                               {"SphereMap", D3DTSS_TCI_SPHEREMAP}};
const std::vector<NamedValue> kTransformFlags{{"Disable", D3DTTFF_DISABLE}, {"Count1", D3DTTFF_COUNT1},
                                              {"Count2", D3DTTFF_COUNT2},   {"Count3", D3DTTFF_COUNT3},
                                              {"Count4", D3DTTFF_COUNT4},   {"Projected", D3DTTFF_PROJECTED}};

// Built once on first use. CompileState scans every entry and keeps the last one whose name
// matches, ignoring case. For Transform entries the type is a base, to which CompileState adds the
// assignment index, so TextureTransform with index 2 becomes D3DTS_TEXTURE0 + 2. Both
// VertexShaderConstant spellings compile to ShaderConstant.
const std::vector<StateInfo>& StateTable()
{
    static const std::vector<StateInfo> table{
        {"VertexShader", StateTarget::VertexShader, 0, {}},
        {"PixelShader", StateTarget::PixelShader, 0, {}},
        {"WorldTransform", StateTarget::Transform, D3DTS_WORLD, {}},
        {"ViewTransform", StateTarget::Transform, D3DTS_VIEW, {}},
        {"ProjectionTransform", StateTarget::Transform, D3DTS_PROJECTION, {}},
        {"TextureTransform", StateTarget::Transform, D3DTS_TEXTURE0, {}},
        {"Texture", StateTarget::Texture, 0, {}},
        {"MinFilter", StateTarget::Sampler, D3DSAMP_MINFILTER, kFilters},
        {"MagFilter", StateTarget::Sampler, D3DSAMP_MAGFILTER, kFilters},
        {"MipFilter", StateTarget::Sampler, D3DSAMP_MIPFILTER, kFilters},
        {"AddressU", StateTarget::Sampler, D3DSAMP_ADDRESSU, kAddresses},
        {"AddressV", StateTarget::Sampler, D3DSAMP_ADDRESSV, kAddresses},
        {"AddressW", StateTarget::Sampler, D3DSAMP_ADDRESSW, kAddresses},
        {"ColorOp", StateTarget::TextureStage, D3DTSS_COLOROP, kTextureOps},
        {"ColorArg0", StateTarget::TextureStage, D3DTSS_COLORARG0, kTextureArgs},
        {"ColorArg1", StateTarget::TextureStage, D3DTSS_COLORARG1, kTextureArgs},
        {"ColorArg2", StateTarget::TextureStage, D3DTSS_COLORARG2, kTextureArgs},
        {"AlphaOp", StateTarget::TextureStage, D3DTSS_ALPHAOP, kTextureOps},
        {"AlphaArg0", StateTarget::TextureStage, D3DTSS_ALPHAARG0, kTextureArgs},
        {"AlphaArg1", StateTarget::TextureStage, D3DTSS_ALPHAARG1, kTextureArgs},
        {"AlphaArg2", StateTarget::TextureStage, D3DTSS_ALPHAARG2, kTextureArgs},
        {"TexCoordIndex", StateTarget::TextureStage, D3DTSS_TEXCOORDINDEX, kTexCoordIndices},
        {"TextureTransformFlags", StateTarget::TextureStage, D3DTSS_TEXTURETRANSFORMFLAGS, kTransformFlags},
        {"VertexShaderConstant", StateTarget::ShaderConstant, 0, {}},
        {"VertexShaderConstant4", StateTarget::ShaderConstant, 0, {}},
    };
    return table;
}

// One device call of a pass.
struct CompiledState {
    StateTarget target;
    DWORD index;         // stage, sampler, world-matrix or constant index
    DWORD type;          // the D3D state within the target
    DWORD value;         // for states with a fixed value
    int parameter = -1;  // for states fed by a parameter
};

struct CompiledPass {
    std::string name;
    std::vector<CompiledState> states;
};

struct CompiledTechnique {
    std::string name;
    bool usesShaders = false;  // a shader block or shader constants: kept, but cannot run here
    std::vector<CompiledPass> passes;
    // Null until the first Begin that saves state, and null again after OnLostDevice, so the next
    // saving Begin records it afresh.
    IDirect3DStateBlock9* savedState = nullptr;  // what Begin keeps for End
};

// Live value of one effect parameter. Its position in the list equals the parameter's position in
// EffectText::parameters, which is the index that CompiledState::parameter holds.
struct ParameterValue {
    std::string name;
    EffectParameterKind kind;
    // All zeros until SetMatrix is called.
    D3DXMATRIX matrix{};
    // Holds one reference, taken in SetTexture and dropped when the texture is replaced, in
    // OnLostDevice (default pool only) or on destruction.
    IDirect3DBaseTexture9* texture = nullptr;
};

std::string AtLine(const EffectStateAssignment& assignment, const std::string& message)
{
    return "line " + std::to_string(assignment.line) + ": " + message;
}

// Turns one parsed state assignment into a CompiledState. On failure it writes a line-tagged
// message to error and returns false. usesShaders is only ever set to true here, so it builds up
// across all the assignments of a technique.
bool CompileState(const EffectText& text, const EffectStateAssignment& assignment, CompiledState* state,
                  bool* usesShaders, std::string* error)
{
    const StateInfo* info = nullptr;
    for (const StateInfo& candidate : StateTable()) {
        if (SameNoCase(assignment.state, candidate.name)) {
            info = &candidate;
        }
    }
    if (info == nullptr) {
        *error = AtLine(assignment, "unsupported state '" + assignment.state + "'");
        return false;
    }
    *state = CompiledState{info->target, assignment.index, info->type, 0};
    const EffectValue& value = assignment.value;
    // Accepts only a Reference that names a parameter of the wanted kind. The pointer difference
    // gives the parameter's position in text.parameters, which Compile mirrors one for one in the
    // ParameterValue list.
    const auto referenceOf = [&](EffectParameterKind kind, const char* what) {
        const EffectParameter* parameter = text.FindParameter(value.text);
        if (value.kind != EffectValueKind::Reference || parameter == nullptr || parameter->kind != kind) {
            *error = AtLine(assignment, "'" + assignment.state + "' takes " + what);
            return false;
        }
        state->parameter = static_cast<int>(parameter - text.parameters.data());
        return true;
    };
    switch (info->target) {
    case StateTarget::VertexShader:
    case StateTarget::PixelShader:
        // A shader block is accepted only for VertexShader, and all it does is mark the technique;
        // PixelShader accepts null alone. In either case the state is kept, and Apply sends a null
        // shader for it.
        if (value.kind == EffectValueKind::Shader && info->target == StateTarget::VertexShader) {
            *usesShaders = true;
            return true;
        }
        if (value.kind != EffectValueKind::Null) {
            *error = AtLine(assignment, "'" + assignment.state + "' takes null or a shader block");
            return false;
        }
        return true;
    case StateTarget::Transform:
        // With index 1, WorldTransform gives D3DTS_WORLD + 1, which is D3DTS_WORLDMATRIX(1).
        state->type += assignment.index;
        return referenceOf(EffectParameterKind::Matrix, "a <matrix> parameter");
    case StateTarget::ShaderConstant:
        *usesShaders = true;
        return referenceOf(EffectParameterKind::Matrix, "a <matrix> parameter");
    case StateTarget::Texture:
        // A null value leaves parameter at -1, and Apply then unbinds that stage's texture.
        return value.kind == EffectValueKind::Null ||
               referenceOf(EffectParameterKind::Texture, "a <texture> parameter");
    case StateTarget::Sampler:
    case StateTarget::TextureStage:
        break;
    }
    // Only sampler and stage states get this far. A value made only of decimal digits is taken as
    // it stands, so "4" for ColorOp sets 4; a sign, fraction or hex prefix falls through to the
    // name check.
    if (value.kind == EffectValueKind::Number && value.text.find_first_not_of("0123456789") == std::string::npos) {
        state->value = static_cast<DWORD>(std::strtoul(value.text.c_str(), nullptr, 10));
        return true;
    }
    // A name must come from the state's own list and is compared without regard to case: "linear"
    // for MinFilter gives D3DTEXF_LINEAR, but "Wrap" for ColorOp is refused.
    if (value.kind == EffectValueKind::Name) {
        for (const NamedValue& named : info->values) {
            if (SameNoCase(value.text, named.name)) {
                state->value = named.value;
                return true;
            }
        }
    }
    *error = AtLine(assignment, "'" + assignment.state + "' cannot be set to '" + value.text + "'");
    return false;
}

// True for textures that live in the default pool and so must be let go before a reset.
bool InDefaultPool(IDirect3DBaseTexture9* texture)
{
    // Only 2D and cube textures are inspected, through the description of their top level.
    D3DSURFACE_DESC desc{};
    if (texture->GetType() == D3DRTYPE_TEXTURE) {
        static_cast<IDirect3DTexture9*>(texture)->GetLevelDesc(0, &desc);
    } else if (texture->GetType() == D3DRTYPE_CUBETEXTURE) {
        static_cast<IDirect3DCubeTexture9*>(texture)->GetLevelDesc(0, &desc);
    }
    return desc.Pool == D3DPOOL_DEFAULT;
}

// ID3DXEffect over the compiled techniques. Begin, Pass and End must be called in that order.
// While a pass is active, a parameter's new value goes to the device as soon as it is set.
class D3DXEffect final : public ComObject<ID3DXEffect> {
public:
    // Takes a device reference, which the destructor releases. The first technique without shaders
    // becomes active; if every technique needs shaders, activeTechnique stays -1 and Begin
    // refuses.
    D3DXEffect(IDirect3DDevice9* targetDevice, std::vector<ParameterValue> values,
               std::vector<CompiledTechnique> compiled)
        : device(targetDevice), parameters(std::move(values)), techniques(std::move(compiled))
    {
        device->AddRef();
        for (size_t index = 0; index < techniques.size(); ++index) {
            if (!techniques[index].usesShaders) {
                activeTechnique = static_cast<int>(index);
                break;
            }
        }
    }

    // Handles are the names' own c_str pointers. FindParameter compares by text, so a plain name
    // string also works as a handle. A non-null parent (nested lookup) always gives null.
    D3DXHANDLE GetParameterByName(D3DXHANDLE parent, LPCSTR name) override
    {
        const int index = parent == nullptr ? FindParameter(name) : -1;
        return index < 0 ? nullptr : parameters[index].name.c_str();
    }

    // Techniques use the same handle scheme: the returned pointer is the stored name, and lookups
    // compare by text.
    D3DXHANDLE GetTechniqueByName(LPCSTR name) override
    {
        const int index = FindTechnique(name);
        return index < 0 ? nullptr : techniques[index].name.c_str();
    }

    HRESULT SetMatrix(D3DXHANDLE handle, const D3DXMATRIX* matrix) override
    {
        const int index = FindParameter(handle);
        REFUSE_IF(index < 0, D3DERR_INVALIDCALL, UnknownParameter);
        REFUSE_IF(matrix == nullptr, D3DERR_INVALIDCALL, NoMatrix);
        REFUSE_IF(parameters[index].kind != EffectParameterKind::Matrix, D3DERR_INVALIDCALL, ParameterNotMatrix,
                  parameters[index].kind);
        parameters[index].matrix = *matrix;
        // This reaches the device at once only if the active pass reads this parameter.
        ApplyParameterToActivePass(index);
        return D3D_OK;
    }

    HRESULT GetMatrix(D3DXHANDLE handle, D3DXMATRIX* matrix) override
    {
        const int index = FindParameter(handle);
        REFUSE_IF(index < 0, D3DERR_INVALIDCALL, UnknownParameter);
        REFUSE_IF(matrix == nullptr, D3DERR_INVALIDCALL, NoMatrix);
        REFUSE_IF(parameters[index].kind != EffectParameterKind::Matrix, D3DERR_INVALIDCALL, ParameterNotMatrix,
                  parameters[index].kind);
        *matrix = parameters[index].matrix;
        return D3D_OK;
    }

    HRESULT SetTexture(D3DXHANDLE handle, IDirect3DBaseTexture9* texture) override
    {
        const int index = FindParameter(handle);
        REFUSE_IF(index < 0, D3DERR_INVALIDCALL, UnknownParameter);
        REFUSE_IF(parameters[index].kind != EffectParameterKind::Texture, D3DERR_INVALIDCALL, ParameterNotTexture,
                  parameters[index].kind);
        // The AddRef comes before the old texture is released, so setting the same texture again
        // cannot drop its last reference in between.
        if (texture != nullptr) {
            texture->AddRef();
        }
        ReleaseAndClear(&parameters[index].texture);
        parameters[index].texture = texture;
        ApplyParameterToActivePass(index);
        return D3D_OK;
    }

    HRESULT GetTexture(D3DXHANDLE handle, IDirect3DBaseTexture9** texture) override
    {
        const int index = FindParameter(handle);
        REFUSE_IF(index < 0, D3DERR_INVALIDCALL, UnknownParameter);
        REFUSE_IF(texture == nullptr, D3DERR_INVALIDCALL, NoTextureOut);
        REFUSE_IF(parameters[index].kind != EffectParameterKind::Texture, D3DERR_INVALIDCALL, ParameterNotTexture,
                  parameters[index].kind);
        *texture = parameters[index].texture;
        if (*texture != nullptr) {
            (*texture)->AddRef();
        }
        return D3D_OK;
    }

    // A technique with shaders is parsed and kept but cannot run on this device.
    HRESULT SetTechnique(D3DXHANDLE handle) override
    {
        const int index = FindTechnique(handle);
        REFUSE_IF(index < 0, D3DERR_INVALIDCALL, UnknownTechnique);
        // Switching technique between Begin and End is refused, because End restores the state
        // block of the technique that Begin used.
        REFUSE_IF(begun, D3DERR_INVALIDCALL, TechniqueChangedWhileBegun);
        REFUSE_IF(techniques[index].usesShaders, E_NOTIMPL, TechniqueNeedsShaders);
        activeTechnique = index;
        return D3D_OK;
    }

    D3DXHANDLE GetCurrentTechnique() override
    {
        return activeTechnique < 0 ? nullptr : techniques[activeTechnique].name.c_str();
    }

    HRESULT Begin(UINT* passes, DWORD flags) override
    {
        REFUSE_IF(passes == nullptr, D3DERR_INVALIDCALL, NoPassCountOut);
        REFUSE_IF(begun, D3DERR_INVALIDCALL, EffectAlreadyBegun);
        REFUSE_IF(activeTechnique < 0, D3DERR_INVALIDCALL, NoTechniqueChosen);
        CompiledTechnique& technique = techniques[activeTechnique];
        // State is saved unless D3DXFX_DONOTSAVESTATE is given. The block is recorded once per
        // technique, on its first saving Begin. Capture then stores the device's current values of
        // exactly those states, and End puts them back.
        savingState = (flags & D3DXFX_DONOTSAVESTATE) == 0;
        if (savingState) {
            if (technique.savedState == nullptr) {
                RecordStateBlock(&technique);
            }
            // If recording failed, savedState is null and the technique runs without a restore.
            if (technique.savedState != nullptr) {
                technique.savedState->Capture();
            }
        }
        *passes = static_cast<UINT>(technique.passes.size());
        begun = true;
        return D3D_OK;
    }

    HRESULT Pass(UINT pass) override
    {
        REFUSE_IF(!begun, D3DERR_INVALIDCALL, EffectNotBegun);
        // With 2 passes, Pass(2) is refused.
        REFUSE_IF(pass >= techniques[activeTechnique].passes.size(), D3DERR_INVALIDCALL, PassOutOfRange, pass,
                  techniques[activeTechnique].passes.size());
        // Set before the states are applied, so later SetMatrix and SetTexture calls push into
        // this pass even if some states fail.
        activePass = static_cast<int>(pass);
        HRESULT result = D3D_OK;
        // Every state is applied even after a failure. result keeps the first failing HRESULT, and
        // otherwise the last state's result.
        for (const CompiledState& state : techniques[activeTechnique].passes[pass].states) {
            const HRESULT stateResult = Apply(state);
            result = result < 0 ? result : stateResult;
        }
        return result;
    }

    // Parameters reach the device as they are set; nothing is left to commit.
    HRESULT CommitChanges() override
    {
        // Refused unless Pass has been called since Begin.
        REFUSE_IF(activePass < 0, D3DERR_INVALIDCALL, NoPassActive);
        return D3D_OK;
    }

    HRESULT End() override
    {
        REFUSE_IF(!begun, D3DERR_INVALIDCALL, EffectNotBegun);
        // Restores from the technique that is still active, which SetTechnique cannot change while
        // the effect is begun.
        IDirect3DStateBlock9* saved = techniques[activeTechnique].savedState;
        if (savingState && saved != nullptr) {
            saved->Apply();
        }
        begun = false;
        // Clearing activePass stops later SetMatrix and SetTexture calls from touching the device.
        activePass = -1;
        return D3D_OK;
    }

    HRESULT GetDevice(IDirect3DDevice9** ppDevice) override
    {
        REFUSE_IF(ppDevice == nullptr, D3DERR_INVALIDCALL, NoDeviceOut);
        device->AddRef();
        *ppDevice = device;
        return D3D_OK;
    }

    // Lets go of everything a reset needs gone: the saved states and any
    // default-pool texture held by a parameter (the caller sets it again afterwards).
    HRESULT OnLostDevice() override
    {
        // Dropping the blocks makes the next saving Begin record them afresh.
        for (CompiledTechnique& technique : techniques) {
            ReleaseAndClear(&technique.savedState);
        }
        for (ParameterValue& parameter : parameters) {
            // Managed and system-memory textures are kept, since they survive a device reset.
            if (parameter.texture != nullptr && InDefaultPool(parameter.texture)) {
                ReleaseAndClear(&parameter.texture);
            }
        }
        return D3D_OK;
    }

    // Nothing needs rebuilding here: state blocks come back lazily at Begin, and textures come
    // from the caller.
    HRESULT OnResetDevice() override { return D3D_OK; }

private:
    // Releases every reference the effect holds. Being private, the destructor cannot be called by
    // code outside the class.
    ~D3DXEffect() override
    {
        for (CompiledTechnique& technique : techniques) {
            ReleaseAndClear(&technique.savedState);
        }
        for (ParameterValue& parameter : parameters) {
            ReleaseAndClear(&parameter.texture);
        }
        device->Release();
    }

    // Linear search by text; a null name gives -1, and so does a name that is not found.
    int FindParameter(D3DXHANDLE name) const
    {
        for (size_t index = 0; name != nullptr && index < parameters.size(); ++index) {
            if (parameters[index].name == name) {
                return static_cast<int>(index);
            }
        }
        return -1;
    }

    int FindTechnique(D3DXHANDLE name) const
    {
        for (size_t index = 0; name != nullptr && index < techniques.size(); ++index) {
            if (techniques[index].name == name) {
                return static_cast<int>(index);
            }
        }
        return -1;
    }

    // Re-applies only the active pass's states that read this parameter; for example, setting the
    // world-matrix parameter reissues SetTransform.
    void ApplyParameterToActivePass(int parameter)
    {
        if (activePass < 0) {
            return;
        }
        for (const CompiledState& state : techniques[activeTechnique].passes[activePass].states) {
            if (state.parameter == parameter) {
                Apply(state);
            }
        }
    }

    // Setting every state of every pass while the device records gives a block
    // that holds exactly the states the technique changes.
    void RecordStateBlock(CompiledTechnique* technique)
    {
        // If BeginStateBlock fails, savedState stays null and Begin skips the capture.
        if (device->BeginStateBlock() < 0) {
            return;
        }
        for (const CompiledPass& pass : technique->passes) {
            for (const CompiledState& state : pass.states) {
                Apply(state);
            }
        }
        // On failure the pointer is reset, so Begin does not capture and End does not apply.
        if (device->EndStateBlock(&technique->savedState) < 0) {
            technique->savedState = nullptr;
        }
    }

    HRESULT Apply(const CompiledState& state)
    {
        // parameter is null for fixed-value states. Transform states always have one, because
        // CompileState requires the reference.
        const ParameterValue* parameter = state.parameter < 0 ? nullptr : &parameters[state.parameter];
        // Shader constants stop here with E_NOTIMPL, so the ShaderConstant case below is never
        // reached.
        REFUSE_IF(state.target == StateTarget::ShaderConstant, E_NOTIMPL, ShaderConstantNotEmulated, state.index);
        switch (state.target) {
        case StateTarget::VertexShader:
            // Compiled shader states carry no shader, so they switch the device to the
            // fixed-function pipeline.
            return device->SetVertexShader(nullptr);
        case StateTarget::PixelShader:
            return device->SetPixelShader(nullptr);
        case StateTarget::Transform:
            return device->SetTransform(static_cast<D3DTRANSFORMSTATETYPE>(state.type), &parameter->matrix);
        case StateTarget::Texture:
            return device->SetTexture(state.index, parameter == nullptr ? nullptr : parameter->texture);
        case StateTarget::Sampler:
            return device->SetSamplerState(state.index, static_cast<D3DSAMPLERSTATETYPE>(state.type), state.value);
        case StateTarget::TextureStage:
            return device->SetTextureStageState(state.index, static_cast<D3DTEXTURESTAGESTATETYPE>(state.type),
                                                state.value);
        case StateTarget::ShaderConstant:
            break;
        }
        return E_NOTIMPL;
    }

    IDirect3DDevice9* device;
    std::vector<ParameterValue> parameters;
    std::vector<CompiledTechnique> techniques;
    int activeTechnique = -1;
    bool begun = false;
    bool savingState = false;
    int activePass = -1;
};

// Copies the parameters in source order, so an index into text.parameters also indexes this list.
// Stops at the first assignment that fails to compile, which leaves error set and the outputs only
// partly filled.
bool Compile(const EffectText& text, std::vector<ParameterValue>* parameters,
             std::vector<CompiledTechnique>* techniques, std::string* error)
{
    for (const EffectParameter& parameter : text.parameters) {
        ParameterValue value;
        value.name = parameter.name;
        value.kind = parameter.kind;
        parameters->push_back(std::move(value));
    }
    for (const EffectTechniqueText& techniqueText : text.techniques) {
        CompiledTechnique technique;
        technique.name = techniqueText.name;
        for (const EffectPassText& passText : techniqueText.passes) {
            CompiledPass pass{passText.name, {}};
            for (const EffectStateAssignment& assignment : passText.assignments) {
                CompiledState state{};
                if (!CompileState(text, assignment, &state, &technique.usesShaders, error)) {
                    return false;
                }
                pass.states.push_back(state);
            }
            technique.passes.push_back(std::move(pass));
        }
        techniques->push_back(std::move(technique));
    }
    return true;
}

}  // namespace

// The include handler and flags are ignored; effect pools and macro definitions are refused with
// E_NOTIMPL.
HRESULT D3DXCreateEffect(IDirect3DDevice9* device, const void* sourceData, UINT sourceLength, const D3DXMACRO* defines,
                         ID3DXInclude*, DWORD, ID3DXEffectPool* pool, ID3DXEffect** effect,
                         ID3DXBuffer** compilationErrors)
{
    // Both outputs are cleared first, so each refusal below leaves them null.
    if (effect != nullptr) {
        *effect = nullptr;
    }
    if (compilationErrors != nullptr) {
        *compilationErrors = nullptr;
    }
    REFUSE_IF(device == nullptr, D3DERR_INVALIDCALL, NoDevice);
    REFUSE_IF(sourceData == nullptr, D3DERR_INVALIDCALL, NoEffectText);
    REFUSE_IF(effect == nullptr, D3DERR_INVALIDCALL, NoEffectOut);
    REFUSE_IF(pool != nullptr, E_NOTIMPL, EffectPoolNotEmulated);
    // A defines list that holds only its null terminator is accepted.
    REFUSE_IF(defines != nullptr && defines[0].Name != nullptr, E_NOTIMPL, EffectDefinesNotEmulated, defines[0].Name);
    // Texts handed over with their terminating zero are common; the zero is not part of the effect.
    std::string_view source(static_cast<const char*>(sourceData), sourceLength);
    // For example, a text of length 120 that ends in one zero is parsed as 119 characters.
    while (!source.empty() && source.back() == '\0') {
        source.remove_suffix(1);
    }
    return OutOfMemoryAs(E_OUTOFMEMORY, [&] {
        EffectText text;
        std::string error;
        std::vector<ParameterValue> parameters;
        std::vector<CompiledTechnique> techniques;
        const bool parsed = ParseEffectText(source, &text, &error);
        const bool compiled = parsed && Compile(text, &parameters, &techniques, &error);
        // For parse and compile errors alike, the buffer gets the message plus its terminating
        // zero, hence size + 1.
        if (!compiled && compilationErrors != nullptr) {
            *compilationErrors = CreateD3DXBuffer(error.c_str(), static_cast<DWORD>(error.size() + 1));
        }
        // Parse failure is checked first; compiled is false in that case too, but the parse
        // message is the one reported.
        REFUSE_IF(!parsed, D3DXERR_INVALIDDATA, EffectTextDoesNotParse, error.c_str());
        REFUSE_IF(!compiled, D3DXERR_INVALIDDATA, EffectDoesNotCompile, error.c_str());
        *effect = new D3DXEffect(device, std::move(parameters), std::move(techniques));
        return D3D_OK;
    });
}
