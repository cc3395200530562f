// Sending the state block to GL before a draw: the program for the draw's switches, the
// output-merger state and the program's uniforms, each only when its part of the state
// changed since the last draw (the device marks what its setters changed).
#include "platform/gfx/gfx_internal.h"

#include <cmath>
#include <cstring>

namespace {
// Turns the device's state block into GL calls just before a draw. GfxApplyState is the entry
// point: it binds the texture and frame buffer, then uses either the effect program, if one is
// set, or a fixed-function program picked through VariantFor, and sends output state and uniforms.
// The dirty bits carry changes from draw to draw and are cleared here only once a fixed-function
// draw has sent them. VariantFor and FillUniforms must agree on which lights count, because one
// gives the number and the other the values.
void ArgbToFloats(uint32_t argb, float* out) {
    out[0] = float(argb >> 16 & 0xFF) / 255.0f;
    out[1] = float(argb >> 8 & 0xFF) / 255.0f;
    out[2] = float(argb & 0xFF) / 255.0f;
    out[3] = float(argb >> 24) / 255.0f;
}

// Reinterprets the bits and does not convert: 0x3F800000 gives 1.0. The fog distances are stored
// in render states this way.
float AsFloat(uint32_t bits) {
    float f;
    memcpy(&f, &bits, 4);
    return f;
}

// a * b for row-major 4x4 matrices.
void Multiply(const float* a, const float* b, float* out) {
    // out is written while a and b are still being read, so it must be neither of them.
    for (int r = 0; r < 4; r++)
        for (int c = 0; c < 4; c++) {
            float s = 0;
            for (int k = 0; k < 4; k++)
                s += a[r * 4 + k] * b[k * 4 + c];
            out[r * 4 + c] = s;
        }
}

// Column-major GL matrix N with N * n = inverse(M3) * n, M3 the upper 3x3 of row-major m:
// the normal of a row vector transformed by M3 is n * transpose(inverse(M3)).
void NormalMatrix(const float* m, float* out) {
    float a = m[0], b = m[1], c = m[2], d = m[4], e = m[5], f = m[6], g = m[8], h = m[9], i = m[10];
    float det = a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
    float inv[9] = {e * i - f * h, c * h - b * i, b * f - c * e, f * g - d * i, a * i - c * g,
                    c * d - a * f, d * h - e * g, b * g - a * h, a * e - b * d};
    // A matrix that cannot be inverted gives all zeros instead of a division by zero. For a scale
    // of 2 along x, det is 2 and inv[0] is 1, so the x entry becomes 0.5.
    float s = std::fabs(det) > 1e-20f ? 1.0f / det : 0.0f;
    // inv is row-major inverse(M3); GL wants column-major, so transpose while copying.
    for (int r = 0; r < 3; r++)
        for (int col = 0; col < 3; col++)
            out[col * 3 + r] = inv[r * 3 + col] * s;
}

GLenum StencilOp(uint32_t op) {
    static const GLenum ops[] = {GL_KEEP, GL_KEEP,   GL_ZERO,      GL_REPLACE,  GL_INCR,
                                 GL_DECR, GL_INVERT, GL_INCR_WRAP, GL_DECR_WRAP};
    // Entry 0 is no defined operation and, like values above 8, keeps the stencil. The saturating
    // steps map to GL_INCR and GL_DECR, which clamp, the plain ones to the wrapping forms.
    return op < 9 ? ops[op] : GL_KEEP;
}

GLenum BlendEquation(uint32_t op) {
    switch (op) {
    case GFXBLENDOP_SUBTRACT:
        return GL_FUNC_SUBTRACT;
    case GFXBLENDOP_REVSUBTRACT:
        return GL_FUNC_REVERSE_SUBTRACT;
    case GFXBLENDOP_MIN:
        return GL_MIN;
    case GFXBLENDOP_MAX:
        return GL_MAX;
    default:
        return GL_FUNC_ADD;
    }
}

GLint FilterOf(uint32_t filter) {
    return filter == GFXTEXF_LINEAR ? GL_LINEAR : GL_NEAREST;
}

GLint AddressOf(uint32_t mode) {
    if (mode == GFXTADDRESS_MIRROR) return GL_MIRRORED_REPEAT;
    if (mode == GFXTADDRESS_CLAMP) return GL_CLAMP_TO_EDGE;
    return GL_REPEAT;
}

// Filters and wrap modes are set on the GL texture object, so the last set sent is remembered per
// texture and GL is called only on a difference. The texture must already be bound.
void ApplySampler(const GfxStateBlock& s, GfxTexture* t) {
    if (t->samplerSent && memcmp(t->sentSampler, s.samplerStates, sizeof(t->sentSampler)) == 0) return;
    memcpy(t->sentSampler, s.samplerStates, sizeof(t->sentSampler));
    t->samplerSent = true;
    GLint mag = FilterOf(s.samplerStates[GFXSAMP_MAGFILTER]);
    GLint min = FilterOf(s.samplerStates[GFXSAMP_MINFILTER]);
    uint32_t mip = s.samplerStates[GFXSAMP_MIPFILTER];
    // A one-level texture keeps a plain filter, since GL may treat it as incomplete under a
    // mipmapping one. In the combined names the first word filters within a level, the last
    // between levels: point with linear mips is GL_NEAREST_MIPMAP_LINEAR.
    if (mip != GFXTEXF_NONE && t->desc.levels > 1) {
        bool linearMin = min == GL_LINEAR;
        if (mip == GFXTEXF_LINEAR)
            min = linearMin ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
        else
            min = linearMin ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mag);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, min);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, AddressOf(s.samplerStates[GFXSAMP_ADDRESSU]));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, AddressOf(s.samplerStates[GFXSAMP_ADDRESSV]));
}

// The program chosen for the current switches, and the format of the last draw.
GfxProgram* fixedProgram = nullptr;
// Starts at a value that is no combination of the format bits, so the first draw counts as a
// format change.
uint32_t sentFormat = 0xFFFFFFFFu;

// Reduces the state to the switches that select a program. Without lighting it returns early and
// the lighting fields stay zero, so unlit states that differ only in those settings give the same
// variant.
GfxVariant VariantFor(const GfxStateBlock& s, uint32_t fvf) {
    const uint32_t* rs = s.renderStates;
    const uint32_t* st0 = s.stageStates;
    GfxVariant v{};
    v.rhw = (fvf & GFXFVF_XYZRHW) != 0;
    v.lighting = !v.rhw && rs[GFXRS_LIGHTING] != 0;
    v.fog = !v.rhw && rs[GFXRS_FOGENABLE] &&
            (rs[GFXRS_FOGVERTEXMODE] == GFXFOG_LINEAR || rs[GFXRS_FOGTABLEMODE] == GFXFOG_LINEAR);
    v.texture = s.texture != nullptr && st0[GFXTSS_COLOROP] != GFXTOP_DISABLE;
    v.specularAdd = rs[GFXRS_SPECULARENABLE] && (v.lighting || (fvf & GFXFVF_SPECULAR));
    // 0 stands for no alpha test; the compare functions start at 1.
    v.alphaFunc = rs[GFXRS_ALPHATESTENABLE] ? rs[GFXRS_ALPHAFUNC] : 0;
    v.colorStage[0] = st0[GFXTSS_COLOROP], v.colorStage[1] = st0[GFXTSS_COLORARG1],
    v.colorStage[2] = st0[GFXTSS_COLORARG2];
    // A disabled alpha stage is expressed as selecting argument 2 with diffuse there, which passes
    // the diffuse alpha through.
    bool alphaOff = st0[GFXTSS_ALPHAOP] == GFXTOP_DISABLE;
    v.alphaStage[0] = alphaOff ? uint32_t(GFXTOP_SELECTARG2) : st0[GFXTSS_ALPHAOP];
    v.alphaStage[1] = st0[GFXTSS_ALPHAARG1];
    v.alphaStage[2] = alphaOff ? uint32_t(GFXTA_DIFFUSE) : st0[GFXTSS_ALPHAARG2];
    if (!v.lighting) return v;
    v.hasNormal = (fvf & GFXFVF_NORMAL) != 0;
    v.normalize = rs[GFXRS_NORMALIZENORMALS] != 0;
    v.specular = rs[GFXRS_SPECULARENABLE] != 0;
    v.localViewer = v.specular && rs[GFXRS_LOCALVIEWER] != 0;
    // Vertex colours replace material colours only when the vertex has them.
    const uint32_t sources[4] = {GFXRS_DIFFUSEMATERIALSOURCE, GFXRS_AMBIENTMATERIALSOURCE,
                                 GFXRS_SPECULARMATERIALSOURCE, GFXRS_EMISSIVEMATERIALSOURCE};
    for (int i = 0; i < 4; i++) {
        uint32_t src = rs[GFXRS_COLORVERTEX] ? rs[sources[i]] : GFXMCS_MATERIAL;
        if (src == GFXMCS_COLOR1 && !(fvf & GFXFVF_DIFFUSE)) src = GFXMCS_MATERIAL;
        if (src == GFXMCS_COLOR2 && !(fvf & GFXFVF_SPECULAR)) src = GFXMCS_MATERIAL;
        if (src > GFXMCS_COLOR2) src = GFXMCS_MATERIAL;
        v.materialSource[i] = src;
    }
    // The same test as in FillUniforms; if the two differed, the light count would no longer match
    // the filled slots.
    for (uint32_t i = 0; i < GFX_MAX_LIGHTS; i++)
        if (s.lightEnabled[i] && s.lights[i].type == GFXLIGHT_DIRECTIONAL) v.lightCount++;
    return v;
}

void ApplyOutput(const GfxDevice* d) {
    const GfxStateBlock& s = d->state;
    const uint32_t* rs = s.renderStates;
    const GfxViewport& vp = s.viewport;
    // GL counts y from the bottom: in a back buffer 600 high, a viewport at y 100 with height 200
    // starts at 600 - 300 = 300.
    GfxGlViewport(GLint(vp.x), GLint(d->height) - GLint(vp.y + vp.height), GLsizei(vp.width),
                  GLsizei(vp.height));
    GfxGlDepthRange(vp.minZ, vp.maxZ);
    GfxGlEnable(GFX_CAP_SCISSOR, false);
    GfxGlEnable(GFX_CAP_DEPTH, rs[GFXRS_ZENABLE] != 0);
    if (rs[GFXRS_ZENABLE]) GfxGlDepthFunc(GfxCompareFunc(rs[GFXRS_ZFUNC]));
    // GL writes no depth while the depth test is off, whatever this mask says.
    GfxGlDepthMask(rs[GFXRS_ZWRITEENABLE] != 0);
    GfxGlEnable(GFX_CAP_BLEND, rs[GFXRS_ALPHABLENDENABLE] != 0);
    if (rs[GFXRS_ALPHABLENDENABLE]) {
        GfxGlBlendFunc(GfxBlendFactor(rs[GFXRS_SRCBLEND]), GfxBlendFactor(rs[GFXRS_DESTBLEND]));
        GfxGlBlendEquation(BlendEquation(rs[GFXRS_BLENDOP]));
    }
    GfxGlColorMask(rs[GFXRS_COLORWRITEENABLE]);
    GfxGlEnable(GFX_CAP_STENCIL, rs[GFXRS_STENCILENABLE] != 0);
    if (rs[GFXRS_STENCILENABLE]) {
        GfxGlStencilFunc(GfxCompareFunc(rs[GFXRS_STENCILFUNC]), GLint(rs[GFXRS_STENCILREF] & 0xFF),
                         rs[GFXRS_STENCILMASK]);
        GfxGlStencilOp(StencilOp(rs[GFXRS_STENCILFAIL]), StencilOp(rs[GFXRS_STENCILZFAIL]),
                       StencilOp(rs[GFXRS_STENCILPASS]));
        GfxGlStencilMask(rs[GFXRS_STENCILWRITEMASK]);
    } else {
        GfxGlStencilMask(0xFF);
    }
    // Screen vertices are never culled by winding of their own; others by the cull mode,
    // where the counter-clockwise mode removes faces that appear counter-clockwise on screen.
    uint32_t cull = rs[GFXRS_CULLMODE];
    GfxGlEnable(GFX_CAP_CULL, cull != GFXCULL_NONE);
    if (cull != GFXCULL_NONE) GfxGlCullFace(cull == GFXCULL_CCW ? GL_CW : GL_CCW);
    GfxGlPolygonMode(rs[GFXRS_FILLMODE] == 2 ? GL_LINE : rs[GFXRS_FILLMODE] == 1 ? GL_POINT : GL_FILL);
}

void FillUniforms(const GfxStateBlock& s, GfxUniformValues* u) {
    memset(u, 0, sizeof(*u));
    const uint32_t* rs = s.renderStates;
    const GfxViewport& vp = s.viewport;
    u->viewport[0] = float(vp.x), u->viewport[1] = float(vp.y);
    u->viewport[2] = float(vp.width), u->viewport[3] = float(vp.height);
    // Row vectors multiply from the left, so world comes before view. The normal matrix is made
    // from this product, so it has to follow.
    Multiply(s.world, s.view, u->worldView);
    memcpy(u->projection, s.projection, sizeof(u->projection));
    NormalMatrix(u->worldView, u->normalMatrix);
    const GfxMaterial& m = s.material;
    memcpy(u->matDiffuse, &m.diffuse.r, 16);
    memcpy(u->matAmbient, &m.ambient.r, 16);
    memcpy(u->matSpecular, &m.specular.r, 16);
    memcpy(u->matEmissive, &m.emissive.r, 16);
    u->matPower = m.power;
    ArgbToFloats(rs[GFXRS_AMBIENT], u->globalAmbient);
    // Directional lights, their direction turned into view space and pointing at the light;
    // one without a direction stays in the list, all black, so it adds nothing.
    int count = 0;
    for (uint32_t i = 0; i < GFX_MAX_LIGHTS; i++) {
        const GfxLight& l = s.lights[i];
        // Slots are packed by count, not by light index: with directional lights 0 and 3 enabled,
        // light 3 goes to slot 1.
        if (!s.lightEnabled[i] || l.type != GFXLIGHT_DIRECTIONAL) continue;
        const float dir[3] = {l.direction.x, l.direction.y, l.direction.z};
        float v[3];
        for (int c = 0; c < 3; c++)
            v[c] = dir[0] * s.view[c] + dir[1] * s.view[4 + c] + dir[2] * s.view[8 + c];
        float len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        // Scaled to length 1 and negated: under an identity view (0, -2, 0) becomes (0, 1, 0).
        if (len > 0) {
            for (int c = 0; c < 3; c++)
                u->lightToward[count * 3 + c] = -v[c] / len;
            memcpy(&u->lightDiffuse[count * 4], &l.diffuse.r, 16);
            memcpy(&u->lightAmbient[count * 4], &l.ambient.r, 16);
            memcpy(&u->lightSpecular[count * 4], &l.specular.r, 16);
        }
        count++;
    }
    u->fogStart = AsFloat(rs[GFXRS_FOGSTART]);
    u->fogEnd = AsFloat(rs[GFXRS_FOGEND]);
    ArgbToFloats(rs[GFXRS_TEXTUREFACTOR], u->textureFactor);
    // ArgbToFloats writes four floats, so the colour goes through a local and the copy takes just
    // what u->fogColor holds.
    float fogColor[4];
    ArgbToFloats(rs[GFXRS_FOGCOLOR], fogColor);
    memcpy(u->fogColor, fogColor, sizeof(u->fogColor));
    // Kept on the 0 to 255 scale, low byte only: 0x80 gives 128.0.
    u->alphaRef = float(rs[GFXRS_ALPHAREF] & 0xFF);
}
} // namespace

GLenum GfxBlendFactor(uint32_t blend) {
    static const GLenum factors[] = {GL_ONE,
                                     GL_ZERO,
                                     GL_ONE,
                                     GL_SRC_COLOR,
                                     GL_ONE_MINUS_SRC_COLOR,
                                     GL_SRC_ALPHA,
                                     GL_ONE_MINUS_SRC_ALPHA,
                                     GL_DST_ALPHA,
                                     GL_ONE_MINUS_DST_ALPHA,
                                     GL_DST_COLOR,
                                     GL_ONE_MINUS_DST_COLOR};
    // Index 0 and values past the table fall back to GL_ONE.
    return blend < 11 ? factors[blend] : GL_ONE;
}

GLenum GfxCompareFunc(uint32_t func) {
    static const GLenum funcs[] = {GL_ALWAYS,  GL_NEVER,    GL_LESS,   GL_EQUAL, GL_LEQUAL,
                                   GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
    return func < 9 ? funcs[func] : GL_ALWAYS;
}

GLuint gfxEffectProgram = 0;
// Optional; called once the effect program is in use, so it can set that program's uniforms.
void (*gfxEffectPrepare)(uint32_t fvf) = nullptr;

// Needs an existing device. False means no program was obtained for the state; the dirty bits then
// stay set, so the next draw tries again.
bool GfxApplyState(uint32_t fvf) {
    GfxDevice* d = gfxDevice;
    const GfxStateBlock& s = d->state;
    if (fvf != sentFormat) {
        sentFormat = fvf;
        d->dirty |= GFX_DIRTY_FORMAT;
    }
    GfxTexture* tex = s.texture;
    GfxGlBindTexture(tex ? tex->name : 0);
    if (tex) ApplySampler(s, tex);
    GfxGlBindFramebuffer(d->frameBuffer);
    // Read after the format check above, which may have added a bit.
    const uint32_t dirty = d->dirty;
    // An effect pass's program replaces the fixed-function one; its uniforms are its own, and
    // what changed stays marked for the next fixed-function draw.
    if (gfxEffectProgram) {
        GfxGlUseProgram(gfxEffectProgram);
        if (gfxEffectPrepare) gfxEffectPrepare(fvf);
        // Sent in full each time, since the dirty bits are not consulted on this path.
        ApplyOutput(d);
        return true;
    }
    // The parts of the state VariantFor reads. A viewport change alone, for example, keeps the
    // current program.
    constexpr uint32_t kSwitches =
        GFX_DIRTY_RENDER | GFX_DIRTY_STAGE | GFX_DIRTY_TEXTURE | GFX_DIRTY_FORMAT | GFX_DIRTY_LIGHTS;
    if ((dirty & kSwitches) || !fixedProgram) {
        fixedProgram = GfxProgramFor(VariantFor(s, fvf));
        if (!fixedProgram) return false;
    }
    GfxGlUseProgram(fixedProgram->name);
    if (dirty & (GFX_DIRTY_RENDER | GFX_DIRTY_VIEWPORT | GFX_DIRTY_OUTPUT)) ApplyOutput(d);
    // GFX_DIRTY_OUTPUT alone resends output state but no uniforms. The bits that reselect the
    // program also pass this test, so a newly chosen one gets its values.
    if (dirty & ~uint32_t(GFX_DIRTY_OUTPUT)) {
        GfxUniformValues values;
        FillUniforms(s, &values);
        GfxSendUniforms(fixedProgram, values);
    }
    d->dirty = 0;
    return true;
}
