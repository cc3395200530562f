// The effects built into the program: their sources, parameters, techniques and samplers.
#include "platform/gfx/effect.h"
#include "platform/gfx/effect_internal.h"
#include "platform/gfx/gfx.h"

#include "resources/shaders/basic_filter_fx.glsl.h"
#include "resources/shaders/dmf_fx.glsl.h"
#include "resources/shaders/effects_fx.glsl.h"
#include "resources/shaders/fx_common.glsl.h"
#include "resources/shaders/gauss_filter_fx.glsl.h"
#include "resources/shaders/qzv_effects_fx.glsl.h"
#include "resources/shaders/skin_common.glsl.h"
#include "resources/shaders/skin_mesh_fx.glsl.h"

#include <iterator>

namespace {
// One row and one element is the shape for which Create copies the defaults, so x to w become the
// starting value. Components beyond columns are ignored.
constexpr FxParamDesc Float(const char* name, uint8_t columns, float x = 0, float y = 0, float z = 0,
                            float w = 0) {
    return FxParamDesc{name, FXPT_FLOAT, 1, columns, 1, {x, y, z, w}};
}
// Fills four components with one number: Splat("g_MaterialAmbient", 0.4f) starts as 0.4, 0.4, 0.4,
// 0.4.
constexpr FxParamDesc Splat(const char* name, float v) {
    return Float(name, 4, v, v, v, v);
}
// Has no default to give, as Create leaves four-row parameters at zero. A caller must set the
// matrix before drawing, or positions multiplied by it collapse to zero.
constexpr FxParamDesc Matrix(const char* name, uint8_t columns = 4, uint16_t count = 1) {
    return FxParamDesc{name, FXPT_FLOAT, 4, columns, count, {}};
}
// Differs from Matrix in having one row per element, so SendParameters uploads it as an array of
// numbers or vectors. It starts at zero too.
constexpr FxParamDesc Array(const char* name, uint8_t columns, uint16_t count) {
    return FxParamDesc{name, FXPT_FLOAT, 1, columns, count, {}};
}
// The default travels as a float because init is a float array; Create turns it back into an int.
constexpr FxParamDesc Int(const char* name, float v) {
    return FxParamDesc{name, FXPT_INT, 1, 1, 1, {v}};
}
// The 1 x 1 size is only a filler: Create gives a texture parameter a unit and no value storage.
constexpr FxParamDesc Texture(const char* name) {
    return FxParamDesc{name, FXPT_TEXTURE, 1, 1, 1, {}};
}

// The element count of the g_WorldMatrixArray parameters. FxSetMatrixArray drops matrices past the
// fortieth, and the array size in the GLSL has to agree with it.
constexpr uint32_t MAX_MATRICES = 40;

// A pass's render-state lists.
constexpr FxStateDesc fogOff = {GFXRS_FOGENABLE, 0};

// Sets no render states, so the caller's own, fog included, apply during the pass.
constexpr FxPassDesc Pass(const char* vs, const char* ps) {
    return FxPassDesc{vs, ps, 0, {}};
}
// Turns fog off for the pass whatever the caller had set; FxBegin saves the caller's value and
// FxEnd puts it back.
constexpr FxPassDesc PassFogOff(const char* vs, const char* ps) {
    return FxPassDesc{vs, ps, 1, {fogOff}};
}
constexpr FxTechniqueDesc One(const char* name, FxPassDesc pass) {
    return FxTechniqueDesc{name, 1, {pass}};
}

// Untextured models in two passes: depth first, then colour over the nearest surface only.
constexpr FxTechniqueDesc DepthThenColour(const char* name, const char* vs, const char* ps) {
    // Both passes must use the same vertex entry, so that the second computes the same depths and
    // LESSEQUAL lets the nearest surface through. The first writes depth with colour masked out;
    // the second writes all four colour channels (0x0F) and leaves depth alone. The second list
    // fills all FX_MAX_PASS_STATES entries, so another state needs a larger limit.
    return FxTechniqueDesc{
        name,
        2,
        {FxPassDesc{
             vs, ps, 3, {{GFXRS_ZFUNC, GFXCMP_LESS}, {GFXRS_ZWRITEENABLE, 1}, {GFXRS_COLORWRITEENABLE, 0}}},
         FxPassDesc{vs,
                    ps,
                    4,
                    {fogOff,
                     {GFXRS_ZFUNC, GFXCMP_LESSEQUAL},
                     {GFXRS_ZWRITEENABLE, 0},
                     {GFXRS_COLORWRITEENABLE, 0x0F}}}}};
}

// Without a mip filter GlFilter gives plain GL_LINEAR, so only the base level is sampled.
constexpr FxSamplerDesc linearNoMip = {GFXTEXF_LINEAR, GFXTEXF_LINEAR, GFXTEXF_NONE, GFXTADDRESS_WRAP,
                                       GFXTADDRESS_WRAP};
// Becomes GL_LINEAR_MIPMAP_NEAREST for minification, which in GL needs a texture with a complete
// set of mip levels.
constexpr FxSamplerDesc linearPointMip = {GFXTEXF_LINEAR, GFXTEXF_LINEAR, GFXTEXF_POINT, GFXTADDRESS_WRAP,
                                          GFXTADDRESS_WRAP};
// Clamping keeps reads past the border on the edge texel instead of wrapping to the opposite side;
// point filtering takes single texels unblended.
constexpr FxSamplerDesc pointClamp = {GFXTEXF_POINT, GFXTEXF_POINT, GFXTEXF_NONE, GFXTADDRESS_CLAMP,
                                      GFXTADDRESS_CLAMP};
// Same clamping for a filter that samples at offsets around each pixel, where wrapping would bleed
// the far edge in.
constexpr FxSamplerDesc linearClamp = {GFXTEXF_LINEAR, GFXTEXF_LINEAR, GFXTEXF_NONE, GFXTADDRESS_CLAMP,
                                       GFXTADDRESS_CLAMP};

// 0: Effects.
const FxParamDesc effectsParams[] = {
    Float("g_AddUV", 2),
    Float("g_LightDir", 3, 0.0f, -0.8f, 0.6f),
    Splat("g_MaterialAmbient", 0.4f),
    Splat("g_MaterialDiffuse", 1.0f),
    Float("g_MaterialEmissive", 4),
    Matrix("g_WorldMatrix"),
    Matrix("g_ViewProj"),
    Float("g_FogStart", 1),
    Float("g_FogEnd", 1),
    Texture("g_Texture"),
};
// The first entry is the technique a new effect starts with. The seven names need only five
// programs, since Version_22 and Version_11 name the same entries, as do their NonTexture forms.
// The Fog techniques leave the fog switch to the caller.
const FxTechniqueDesc effectsTechniques[] = {
    One("Version_22", PassFogOff("VS_Lit", "PS_Textured")),
    One("Fog_Version_11", Pass("VS_FogLit", "PS_Textured")),
    One("Version_11", PassFogOff("VS_Lit", "PS_Textured")),
    One("NonLighting_Version_11", PassFogOff("VS_NonLighting", "PS_Textured")),
    One("NonTexture_Version_22", PassFogOff("VS_Lit", "PS_Colour")),
    One("NonTexture_Fog_Version_11", Pass("VS_FogLit", "PS_Colour")),
    One("NonTexture_Version_11", PassFogOff("VS_Lit", "PS_Colour")),
};

// 1: SkinMesh.
const FxParamDesc skinMeshParams[] = {
    Float("g_LightDir", 3, 0.0f, -0.8f, 0.6f),
    Splat("g_LightDiffuse", 1.0f),
    Splat("g_MaterialAmbient", 0.3f),
    Splat("g_MaterialDiffuse", 1.0f),
    Matrix("g_WorldMatrixArray", 3, MAX_MATRICES),
    Matrix("g_ViewProj"),
    Texture("g_Texture"),
    Int("g_CurBones", 2),
};
// Both names lead to the same program, so choosing either draws the same. Fog stays as the caller
// set it.
const FxTechniqueDesc skinMeshTechniques[] = {
    One("Version_20", Pass("VS_Skin", "PS_Textured")),
    One("Version_11", Pass("VS_Skin", "PS_Textured")),
};

// 2: DirectX9Dmf.
const FxParamDesc dmfParams[] = {
    Float("g_LightDir", 3, 0.0f, -0.8f, 0.6f),
    Splat("g_LightDiffuse", 1.0f),
    Splat("g_MaterialAmbient", 0.4f),
    Splat("g_MaterialDiffuse", 1.0f),
    Float("g_MaterialEmissive", 4),
    Matrix("g_WorldMatrix"),
    Matrix("g_WorldMatrixArray", 3, MAX_MATRICES),
    Matrix("g_ViewProj"),
    Float("g_FogStart", 1),
    Float("g_FogEnd", 1),
    Texture("g_Texture"),
    Int("g_CurBones", 2),
};
// Two programs serve all four names. The untextured techniques have two passes, so callers must
// loop over the count FxBegin returns instead of assuming one.
const FxTechniqueDesc dmfTechniques[] = {
    One("Version_20", PassFogOff("VS_SkinTextured", "PS_Textured")),
    One("Version_11", PassFogOff("VS_SkinTextured", "PS_Textured")),
    DepthThenColour("NonTexture_Version_20", "VS_SkinUntextured", "PS_Colour"),
    DepthThenColour("NonTexture_Version_11", "VS_SkinUntextured", "PS_Colour"),
};

// 3: BasicFilter.
const FxParamDesc basicFilterParams[] = {
    Texture("g_Texture"),
    Float("g_MinBright", 3),
};
// The four filters share a vertex entry but each links its own program, because ProgramFor matches
// on the pair.
const FxTechniqueDesc basicFilterTechniques[] = {
    One("BasicFilter", Pass("VS_Pass", "PS_Basic")),
    One("BrightFilter", Pass("VS_Pass", "PS_Bright")),
    One("MonochromeFilter", Pass("VS_Pass", "PS_Monochrome")),
    One("SepiaFilter", Pass("VS_Pass", "PS_Sepia")),
};

// 4: GaussFilter.
const FxParamDesc gaussFilterParams[] = {
    Texture("g_Texture"),
    Array("Weight", 1, 8),
    Array("OffsetX", 2, 8),
    Array("OffsetY", 2, 8),
};
// The passes differ only in their fragment entry. Parameters are sent again at each FxBeginPass,
// so g_Texture can be changed between the passes.
const FxTechniqueDesc gaussFilterTechniques[] = {
    FxTechniqueDesc{"GaussFilter", 2, {Pass("VS_Pass", "PS_GaussX"), Pass("VS_Pass", "PS_GaussY")}},
};

// The game's effect: every technique and parameter the fighters, shots and stage ask for.
const FxParamDesc gameParams[] = {
    Float("g_LightDir", 3, 0.0f, -0.8f, 0.6f),
    Splat("g_LightDiffuse", 1.0f),
    Splat("g_MaterialAmbient", 0.4f),
    Splat("g_MaterialDiffuse", 1.0f),
    Float("g_MaterialEmissive", 4),
    Matrix("g_WorldMatrix"),
    Matrix("g_WorldMatrixArray", 3, MAX_MATRICES),
    Matrix("g_ViewProj"),
    Float("g_FogStart", 1),
    Float("g_FogEnd", 1),
    Float("g_CharaPos", 3),
    Texture("g_Texture"),
    Int("g_CurBones", 2),
};
// Eight names use five programs. Stage forces fog on, while StageBox turns off both fog and depth
// writes, so what it draws cannot hide geometry drawn after it.
const FxTechniqueDesc gameTechniques[] = {
    One("Version_20", PassFogOff("VS_Skin", "PS_Textured")),
    One("Version_11", PassFogOff("VS_Skin", "PS_Textured")),
    One("VersionGray_20", PassFogOff("VS_Skin", "PS_Grey")),
    One("VersionGray_11", PassFogOff("VS_Skin", "PS_Grey")),
    DepthThenColour("NonTexture_Version_20", "VS_SkinSilhouette", "PS_Colour"),
    DepthThenColour("NonTexture_Version_11", "VS_SkinSilhouette", "PS_Colour"),
    One("Stage", FxPassDesc{"VS_Stage", "PS_Textured", 1, {{GFXRS_FOGENABLE, 1}}}),
    One("StageBox", FxPassDesc{"VS_StageBox", "PS_Textured", 2, {fogOff, {GFXRS_ZWRITEENABLE, 0}}}),
};

// Taking the tables by array reference lets the compiler supply both counts, so a new row needs no
// number changed elsewhere. The result keeps pointers to them, so they must have static lifetime.
template <size_t P, size_t T>
constexpr FxEffectDesc Describe(const char* name, const char* a, const char* b,
                                const FxParamDesc (&params)[P], const FxTechniqueDesc (&techniques)[T],
                                FxSamplerDesc sampler) {
    return FxEffectDesc{name, {a, b}, params, P, techniques, T, sampler};
}

// The order must follow the FxBuiltin numbers, as FxBuiltinDesc indexes straight into it. Where
// there are two sources the shared skinning text comes first, so the second can use what it
// declares; a null second source is skipped by CompileStage.
const FxEffectDesc builtins[FX_BUILTIN_COUNT] = {
    Describe("Effects", fxEffectsSource, nullptr, effectsParams, effectsTechniques, linearNoMip),
    Describe("SkinMesh", fxSkinSource, fxSkinMeshSource, skinMeshParams, skinMeshTechniques, linearPointMip),
    Describe("DirectX9Dmf", fxSkinSource, fxDmfSource, dmfParams, dmfTechniques, linearNoMip),
    Describe("BasicFilter", fxBasicFilterSource, nullptr, basicFilterParams, basicFilterTechniques,
             pointClamp),
    Describe("GaussFilter", fxGaussFilterSource, nullptr, gaussFilterParams, gaussFilterTechniques,
             linearClamp),
};
const FxEffectDesc game =
    Describe("QZVEffects", fxSkinSource, fxGameSource, gameParams, gameTechniques, linearNoMip);
} // namespace

// An n of 5 or more gives null, which Create passes on as a failed creation.
const FxEffectDesc* FxBuiltinDesc(uint32_t n) {
    return n < std::size(builtins) ? &builtins[n] : nullptr;
}
const FxEffectDesc* FxGameEffectDesc() {
    return &game;
}
// CompileStage puts this text after its own #version and #define lines, so it must not carry a
// #version itself.
const char* FxCommonSource() {
    return fxCommonSource;
}
