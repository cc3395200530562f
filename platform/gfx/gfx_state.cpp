// The device's state block: defaults as a freshly made device has them, setters and getters.
// Setters only record, and mark what changed; a draw sends what it needs.
#include "platform/gfx/gfx_internal.h"

#include <cstring>

namespace {
// The state is an index into the array that the table fills. The value is the raw 32 bits, so a
// float state is given by its bit pattern.
struct StateDefault {
    uint32_t state;
    uint32_t value;
};
// Each row names its own index, so their order does not matter. A state without a row starts at
// zero from the memset in GfxSetDefaultStates.
const StateDefault renderStateDefaults[] = {
    {GFXRS_ZENABLE, 1},
    {GFXRS_FILLMODE, 3},
    {GFXRS_SHADEMODE, 2},
    {GFXRS_ZWRITEENABLE, 1},
    {GFXRS_ALPHATESTENABLE, 0},
    {GFXRS_SRCBLEND, GFXBLEND_ONE},
    {GFXRS_DESTBLEND, GFXBLEND_ZERO},
    {GFXRS_CULLMODE, GFXCULL_CCW},
    {GFXRS_ZFUNC, GFXCMP_LESSEQUAL},
    {GFXRS_ALPHAREF, 0},
    {GFXRS_ALPHAFUNC, GFXCMP_ALWAYS},
    {GFXRS_DITHERENABLE, 0},
    {GFXRS_ALPHABLENDENABLE, 0},
    {GFXRS_FOGENABLE, 0},
    {GFXRS_SPECULARENABLE, 0},
    {GFXRS_FOGCOLOR, 0},
    {GFXRS_FOGTABLEMODE, GFXFOG_NONE},
    {GFXRS_FOGSTART, 0},         // 0.0f
    {GFXRS_FOGEND, 0x3F800000u}, // 1.0f
    {GFXRS_RANGEFOGENABLE, 0},
    {GFXRS_STENCILENABLE, 0},
    {GFXRS_STENCILFAIL, GFXSTENCILOP_KEEP},
    {GFXRS_STENCILZFAIL, GFXSTENCILOP_KEEP},
    {GFXRS_STENCILPASS, GFXSTENCILOP_KEEP},
    {GFXRS_STENCILFUNC, GFXCMP_ALWAYS},
    {GFXRS_STENCILREF, 0},
    {GFXRS_STENCILMASK, 0xFFFFFFFFu},
    {GFXRS_STENCILWRITEMASK, 0xFFFFFFFFu},
    {GFXRS_TEXTUREFACTOR, 0xFFFFFFFFu},
    {GFXRS_LIGHTING, 1},
    {GFXRS_AMBIENT, 0},
    {GFXRS_FOGVERTEXMODE, GFXFOG_NONE},
    {GFXRS_COLORVERTEX, 1},
    {GFXRS_LOCALVIEWER, 1},
    {GFXRS_NORMALIZENORMALS, 0},
    {GFXRS_DIFFUSEMATERIALSOURCE, GFXMCS_COLOR1},
    {GFXRS_SPECULARMATERIALSOURCE, GFXMCS_COLOR2},
    {GFXRS_AMBIENTMATERIALSOURCE, GFXMCS_MATERIAL},
    {GFXRS_EMISSIVEMATERIALSOURCE, GFXMCS_MATERIAL},
    {GFXRS_COLORWRITEENABLE, 0xF},
    {GFXRS_BLENDOP, GFXBLENDOP_ADD},
};
// Colour is the texture times the current colour, while alpha comes from the texture alone: with
// SELECTARG1 the second alpha argument has no effect until the operation is changed.
const StateDefault stageDefaults[] = {
    {GFXTSS_COLOROP, GFXTOP_MODULATE},   {GFXTSS_COLORARG1, GFXTA_TEXTURE}, {GFXTSS_COLORARG2, GFXTA_CURRENT},
    {GFXTSS_ALPHAOP, GFXTOP_SELECTARG1}, {GFXTSS_ALPHAARG1, GFXTA_TEXTURE}, {GFXTSS_ALPHAARG2, GFXTA_CURRENT},
};
const StateDefault samplerDefaults[] = {
    {GFXSAMP_ADDRESSU, GFXTADDRESS_WRAP}, {GFXSAMP_ADDRESSV, GFXTADDRESS_WRAP},
    {GFXSAMP_MAGFILTER, GFXTEXF_POINT},   {GFXSAMP_MINFILTER, GFXTEXF_POINT},
    {GFXSAMP_MIPFILTER, GFXTEXF_NONE},
};
} // namespace

// In a 4x4 matrix the diagonal sits at 0, 5, 10 and 15, the multiples of 5. The result is the same
// read by rows or by columns.
void GfxIdentity(float* m) {
    for (int i = 0; i < 16; i++)
        m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
}

// The block may hold anything beforehand: it is zeroed, and then the tables, the three matrices
// and a viewport of the full given size with depth 0 to 1 are laid over it.
void GfxSetDefaultStates(GfxStateBlock* s, uint32_t width, uint32_t height) {
    memset(s, 0, sizeof(*s));
    for (const StateDefault& d : renderStateDefaults)
        s->renderStates[d.state] = d.value;
    for (const StateDefault& d : stageDefaults)
        s->stageStates[d.state] = d.value;
    for (const StateDefault& d : samplerDefaults)
        s->samplerStates[d.state] = d.value;
    GfxIdentity(s->world);
    GfxIdentity(s->view);
    GfxIdentity(s->projection);
    s->viewport = GfxViewport{0, 0, width, height, 0.0f, 1.0f};
    // The values above were written without Store, so no part has been marked yet. The block can
    // also be filled before there is a device.
    if (gfxDevice) gfxDevice->dirty = GFX_DIRTY_ALL;
}

namespace {
// Stores a value, marking its part of the state changed when it is new.
template <typename T> void Store(T& slot, const T& value, uint32_t part) {
    // Setting a value that is already there leaves the dirty bits alone, so the next draw has
    // nothing to send for it. The device is not checked here; each caller has done so.
    if (memcmp(&slot, &value, sizeof(T)) == 0) return;
    slot = value;
    gfxDevice->dirty |= part;
}
} // namespace

// An unknown state is ignored. The counter goes up for each accepted call, even when the value
// stays the same.
void GfxSetRenderState(uint32_t state, uint32_t value) {
    if (!gfxDevice || state >= GFXRS_COUNT) return;
    Store(gfxDevice->state.renderStates[state], value, GFX_DIRTY_RENDER);
    gfxDevice->renderStateSets++;
}

uint32_t GfxGetRenderState(uint32_t state) {
    return gfxDevice && state < GFXRS_COUNT ? gfxDevice->state.renderStates[state] : 0;
}

// Only stage 0 and sampler 0 take part in drawing; the other stages stay disabled.
void GfxSetTextureStageState(uint32_t stage, uint32_t type, uint32_t value) {
    if (gfxDevice && stage == 0 && type < GFXTSS_COUNT)
        Store(gfxDevice->state.stageStates[type], value, GFX_DIRTY_STAGE);
}

void GfxSetSamplerState(uint32_t sampler, uint32_t type, uint32_t value) {
    // Unlike the other setters this one sets no dirty bit, so a changed sampler value cannot be
    // told from gfxDevice->dirty.
    if (gfxDevice && sampler == 0 && type < GFXSAMP_COUNT) gfxDevice->state.samplerStates[type] = value;
}

namespace {
// Null stands both for a missing device and for a transform that is not kept. The setter then does
// nothing, and the getter answers with the identity.
float* TransformSlot(uint32_t state) {
    if (!gfxDevice) return nullptr;
    switch (state) {
    case GFXTS_WORLD:
        return gfxDevice->state.world;
    case GFXTS_VIEW:
        return gfxDevice->state.view;
    case GFXTS_PROJECTION:
        return gfxDevice->state.projection;
    default:
        return nullptr;
    }
}
} // namespace

void GfxSetTransform(uint32_t state, const float* matrix) {
    float* slot = TransformSlot(state);
    // The same test as in Store, written out because the slot is a pointer to 16 floats and not an
    // object whose size Store could take.
    if (!slot || !matrix || memcmp(slot, matrix, 16 * sizeof(float)) == 0) return;
    memcpy(slot, matrix, 16 * sizeof(float));
    gfxDevice->dirty |= GFX_DIRTY_TRANSFORM;
}

// Fills the matrix even when there is no such transform, so a caller that passes one never reads
// leftover values.
void GfxGetTransform(uint32_t state, float* matrix) {
    float* slot = TransformSlot(state);
    if (!matrix) return;
    if (slot)
        memcpy(matrix, slot, 16 * sizeof(float));
    else
        GfxIdentity(matrix);
}

void GfxSetMaterial(const GfxMaterial* material) {
    if (gfxDevice && material) Store(gfxDevice->state.material, *material, GFX_DIRTY_MATERIAL);
}

void GfxGetMaterial(GfxMaterial* material) {
    if (material) *material = gfxDevice ? gfxDevice->state.material : GfxMaterial{};
}

// The result tells whether the index and pointer were valid, not whether anything changed.
int GfxSetLight(uint32_t index, const GfxLight* light) {
    if (!gfxDevice || !light || index >= GFX_MAX_LIGHTS) return 0;
    Store(gfxDevice->state.lights[index], *light, GFX_DIRTY_LIGHTS);
    return 1;
}

// The flag is stored apart from the light's values, so a light can be set and enabled in either
// order, and disabling it keeps its values.
int GfxLightEnable(uint32_t index, bool enable) {
    if (!gfxDevice || index >= GFX_MAX_LIGHTS) return 0;
    Store(gfxDevice->state.lightEnabled[index], enable, GFX_DIRTY_LIGHTS);
    return 1;
}

bool GfxIsLightEnabled(uint32_t index) {
    return gfxDevice && index < GFX_MAX_LIGHTS && gfxDevice->state.lightEnabled[index];
}

// A rejected viewport leaves the old one in force. The sums are made in 64 bits so that they
// cannot wrap: in 32 bits an x of 4294967295 with a width of 2 would come to 1 and seem to fit.
int GfxSetViewport(const GfxViewport* vp) {
    if (!gfxDevice || !vp) return 0;
    // A viewport must lie inside the back buffer.
    if (vp->width == 0 || vp->height == 0 || uint64_t(vp->x) + vp->width > gfxDevice->width ||
        uint64_t(vp->y) + vp->height > gfxDevice->height || vp->minZ < 0 || vp->maxZ > 1 ||
        vp->minZ > vp->maxZ)
        return 0;
    Store(gfxDevice->state.viewport, *vp, GFX_DIRTY_VIEWPORT);
    return 1;
}

// Without a device the caller gets a viewport of zeros.
void GfxGetViewport(GfxViewport* vp) {
    if (vp) *vp = gfxDevice ? gfxDevice->state.viewport : GfxViewport{};
}
