// Blend presets, 2D and 3D modes, world matrix, viewport, projection, lights, fog and the
// skinning method, over the platform device.
#include "engine/graphics/render_state.h"
#include "engine/graphics/device.h"
#include "engine/graphics/view_math.h"
#include "platform/gfx/gfx.h"

#include <cstdlib>
#include <cstring>

namespace {
// Turns engine settings into device render states, transforms and lights, and keeps a record of
// many of them in GraphicsDevice or in this file's own variables. The records let other code read
// the settings back and let a setter skip work or restore a value: SetBlendMode compares with the
// recorded preset, and the 2D and 3D switches consult the fog record. Projection calls all end in
// StoreProjection, whose near distance the render queue uses to reject entries. States sent
// through SetDeviceRenderState bypass the records.
struct BlendPreset {
    uint32_t source, destination, operation;
};
// The row index is the preset number, so the order must match BlendModeValue. Row 3 subtracts the
// source from the screen: screen 0.8 with source 0.5 at alpha 0.4 gives 0.6. Row 6 scales the
// source by the inverse of the screen, so white over 0.3 gives 0.7.
const BlendPreset blendPresets[] = {
    {GFXBLEND_ONE, GFXBLEND_ZERO, GFXBLENDOP_ADD},
    {GFXBLEND_SRCALPHA, GFXBLEND_INVSRCALPHA, GFXBLENDOP_ADD},
    {GFXBLEND_SRCALPHA, GFXBLEND_ONE, GFXBLENDOP_ADD},
    {GFXBLEND_SRCALPHA, GFXBLEND_ONE, GFXBLENDOP_REVSUBTRACT},
    {GFXBLEND_ONE, GFXBLEND_ONE, GFXBLENDOP_ADD},
    {GFXBLEND_DESTCOLOR, GFXBLEND_ONE, GFXBLENDOP_ADD},
    {GFXBLEND_INVDESTCOLOR, GFXBLEND_ZERO, GFXBLENDOP_ADD},
};

// A non-zero `enabled` is what makes Set2DMode and Set3DMode switch fog off and on.
CFogRecord fogRecord;
uint32_t skinningMethod = 0;
void* skinningEffect = nullptr;

// Render states take 32-bit integers, so a float travels as its bit pattern: 1.0 is sent as
// 0x3F800000, not as 1. The memcpy avoids the undefined behaviour of reading a float through an
// integer pointer.
uint32_t FloatBits(float f) {
    uint32_t u;
    memcpy(&u, &f, 4);
    return u;
}

// Unpacks alpha, red, green, blue from the top byte down into floats from 0 to 1. For example
// 0x80FF0000 gives red 1, green 0, blue 0 and alpha about 0.502.
GfxColorValue ColourOf(uint32_t argb) {
    return GfxColorValue{float(argb >> 16 & 0xFF) / 255.0f, float(argb >> 8 & 0xFF) / 255.0f,
                         float(argb & 0xFF) / 255.0f, float(argb >> 24) / 255.0f};
}

// Field of view in degrees to radians, as the projection is always built.
constexpr double kProjectionDegToRad = 0.01745329238474369;

// The record is filled in whether or not a device exists, and the result only tells whether there
// is one. A 1280 by 720 window asked for its own aspect gives about 1.778.
int StoreProjection(int fieldOfView, float aspect, float nearZ, float farZ, bool rightHanded) {
    CProjectionRecord& p = GraphicsDevice.projection;
    CAppWindow* app = GraphicsDevice.app;
    // A negative aspect asks for the window's; zero would make the matrix infinite, so it
    // is taken as a request for the window's too.
    if (aspect <= 0.0f && app && app->GetClientHeight())
        aspect = float(app->GetClientWidth()) / float(app->GetClientHeight());
    p.fieldOfView = float(fieldOfView);
    p.aspect = aspect;
    p.nearZ = nearZ;
    p.farZ = farZ;
    float radians = float(fieldOfView * kProjectionDegToRad);
    if (rightHanded)
        BuildPerspectiveFovRH(&p.matrix, radians, aspect, nearZ, farZ);
    else
        BuildPerspectiveFovLH(&p.matrix, radians, aspect, nearZ, farZ);
    GfxSetTransform(GFXTS_PROJECTION, p.matrix.m);
    return GetDevice() ? 1 : 0;
}
} // namespace

// A preset past the end of the table leaves the device as it was. The recorded mode is not changed
// here, so the recorded preset can be sent again when SetBlendMode would return early.
void SendBlendPreset(uint32_t preset) {
    if (preset >= sizeof(blendPresets) / sizeof(blendPresets[0])) return;
    const BlendPreset& b = blendPresets[preset];
    GfxSetRenderState(GFXRS_SRCBLEND, b.source);
    GfxSetRenderState(GFXRS_DESTBLEND, b.destination);
    GfxSetRenderState(GFXRS_BLENDOP, b.operation);
}

void SetBlendMode(uint32_t preset) {
    // Skipping is right only while the record matches the device. Code that changes the blend
    // states by another route must put them back, or a later request for the recorded preset does
    // nothing.
    if (preset == GraphicsDevice.blendMode) return;
    SendBlendPreset(preset);
    GraphicsDevice.blendMode = preset;
}

uint32_t GetBlendMode() {
    return GraphicsDevice.blendMode;
}

void Set2DMode() {
    GfxSetRenderState(GFXRS_AMBIENT, 0xFFFFFFFF);
    GfxSetRenderState(GFXRS_ZENABLE, 0);
    GfxSetRenderState(GFXRS_ZWRITEENABLE, 0);
    GfxSetRenderState(GFXRS_LIGHTING, 0);
    GfxSetRenderState(GFXRS_CULLMODE, GFXCULL_NONE);
    // Fog is touched only when SetFog has recorded it; fog turned on through ApplyFog alone stays
    // on in 2D.
    if (fogRecord.enabled) GfxSetRenderState(GFXRS_FOGENABLE, 0);
}

void Set3DMode() {
    // Brings back the scene's ambient colour, which Set2DMode replaced with white.
    GfxSetRenderState(GFXRS_AMBIENT, GraphicsDevice.ambient);
    GfxSetRenderState(GFXRS_ZENABLE, 1);
    GfxSetRenderState(GFXRS_ZWRITEENABLE, 1);
    GfxSetRenderState(GFXRS_LIGHTING, 1);
    GfxSetRenderState(GFXRS_CULLMODE, GFXCULL_CCW);
    if (fogRecord.enabled) GfxSetRenderState(GFXRS_FOGENABLE, 1);
}

void SetDeviceRenderState(uint32_t state, uint32_t value) {
    GfxSetRenderState(state, value);
}

void SetStencilTest(bool on, uint32_t func) {
    GfxSetRenderState(GFXRS_STENCILREF, 1);
    GfxSetRenderState(GFXRS_STENCILMASK, 0xFFFFFFFF);
    GfxSetRenderState(GFXRS_STENCILWRITEMASK, 0xFFFFFFFF);
    GfxSetRenderState(GFXRS_STENCILFAIL, GFXSTENCILOP_KEEP);
    GfxSetRenderState(GFXRS_STENCILZFAIL, GFXSTENCILOP_KEEP);
    // Passing pixels write the reference value 1, while those failing the stencil or depth test
    // keep what was there. A shape drawn with an always-true comparison therefore marks its area,
    // and an equality test then limits later draws to it.
    GfxSetRenderState(GFXRS_STENCILPASS, GFXSTENCILOP_REPLACE);
    GfxSetRenderState(GFXRS_STENCILFUNC, func);
    GfxSetRenderState(GFXRS_STENCILENABLE, on ? 1 : 0);
}

void SetWorldMatrix(const CkldMatrix* matrix) {
    if (matrix) GfxSetTransform(GFXTS_WORLD, matrix->m);
}

int SetViewport(uint32_t x, uint32_t y, uint32_t width, uint32_t height) {
    GfxViewport vp{
        x,    y,   width ? width : GfxGetBackBufferWidth(), height ? height : GfxGetBackBufferHeight(),
        0.0f, 1.0f};
    // The record changes only once the device has accepted the viewport, so a failed call leaves
    // the earlier values readable.
    if (!GfxSetViewport(&vp)) return 0;
    CProjectionRecord& p = GraphicsDevice.projection;
    CAppWindow* app = GraphicsDevice.app;
    p.viewportX = x;
    p.viewportY = y;
    // For a zero size the record takes the window's client size, while the device was given the
    // back buffer's; the two can differ.
    p.viewportWidth = width ? width : (app ? app->GetClientWidth() : vp.width);
    p.viewportHeight = height ? height : (app ? app->GetClientHeight() : vp.height);
    return 1;
}

int SetProjection(int fieldOfView, float aspect, float nearZ, float farZ, int handedness) {
    // Only 1 selects right-handed; every other value is left-handed.
    return handedness == 1 ? SetProjectionRH(fieldOfView, aspect, nearZ, farZ)
                           : SetProjectionLH(fieldOfView, aspect, nearZ, farZ);
}

int SetProjectionLH(int fov, float aspect, float nearZ, float farZ) {
    return StoreProjection(fov, aspect, nearZ, farZ, false);
}

int SetProjectionRH(int fov, float aspect, float nearZ, float farZ) {
    return StoreProjection(fov, aspect, nearZ, farZ, true);
}

CProjectionRecord* GetProjectionRecord() {
    return &GraphicsDevice.projection;
}

CkldMatrix* GetProjectionMatrix(CkldMatrix* out) {
    if (out) *out = GraphicsDevice.projection.matrix;
    return out;
}

void SetDirectionalLight(float range, const CkldVector3* direction, uint32_t diffuse, uint32_t ambient,
                         uint32_t specular, uint32_t slot) {
    // Slots beyond the device's lights would make a table the device cannot light.
    if (slot >= GFX_MAX_LIGHTS) return;
    CGraphicsDevice& d = GraphicsDevice;
    if (slot >= d.lightCount) {
        // The table grows to reach the slot, and calloc leaves skipped slots disabled. Setting
        // slot 3 with one light present makes four records, copies the first and zeroes 1 and 2.
        // Growth frees the old table, so pointers from GetLight or GetLightTable must not be kept
        // across this call.
        auto* table = static_cast<CLightRecord*>(calloc(slot + 1, sizeof(CLightRecord)));
        if (!table) return;
        if (d.lights) memcpy(table, d.lights, d.lightCount * sizeof(CLightRecord));
        free(d.lights);
        d.lights = table;
        d.lightCount = uint8_t(slot + 1);
    }
    // The default direction already has length 1, as 0.64 + 0.36 = 1; a caller's vector need not,
    // hence the normalising.
    CkldVector3 dir = direction ? *direction : CkldVector3::Make(0.0f, -0.8f, 0.6f);
    CkldVector3 unit = dir.Normalized();
    GfxLight light{};
    light.type = GFXLIGHT_DIRECTIONAL;
    light.diffuse = ColourOf(diffuse);
    light.ambient = ColourOf(ambient);
    light.specular = ColourOf(specular);
    light.direction = GfxVector{unit.x, unit.y, unit.z};
    light.range = range;
    GfxSetLight(slot, &light);
    GfxLightEnable(slot, true);
    GfxSetRenderState(GFXRS_LIGHTING, 1);
    CLightRecord& r = d.lights[slot];
    r.position = CkldVector3();
    r.range = range;
    r.direction = unit;
    r.type = GFXLIGHT_DIRECTIONAL;
    r.diffuse = diffuse;
    r.ambient = ambient;
    r.specular = specular;
    r.enabled = 1;
}

void SetDirectionalLightSlot(float range, const CkldVector3* direction, uint32_t diffuse, uint32_t ambient,
                             uint32_t specular, uint32_t slot) {
    SetDirectionalLight(range, direction, diffuse, ambient, specular, slot);
}

CLightRecord* GetLight(uint32_t slot) {
    // A non-null result may still be a skipped slot that was never set, so check `enabled`.
    return slot < GraphicsDevice.lightCount ? &GraphicsDevice.lights[slot] : nullptr;
}

CLightRecord* GetLightTable() {
    return GraphicsDevice.lights;
}
uint8_t GetLightCount() {
    return GraphicsDevice.lightCount;
}

void FreeLights() {
    CGraphicsDevice& d = GraphicsDevice;
    // The device's lights are switched off while the count is still known. The null table and zero
    // count then let SetDirectionalLight start afresh.
    for (uint32_t i = 0; i < d.lightCount; i++)
        GfxLightEnable(i, false);
    free(d.lights);
    d.lights = nullptr;
    d.lightCount = 0;
}

// Sends fog without recording it, so recorded values can be sent again. Linear fog from 10 to 110
// is at half strength at distance 60.
void ApplyFog(uint32_t colour, float start, float end) {
    GfxSetRenderState(GFXRS_FOGCOLOR, colour);
    GfxSetRenderState(GFXRS_FOGSTART, FloatBits(start));
    GfxSetRenderState(GFXRS_FOGEND, FloatBits(end));
    GfxSetRenderState(GFXRS_FOGVERTEXMODE, GFXFOG_LINEAR);
    GfxSetRenderState(GFXRS_FOGENABLE, 1);
}

void SetFog(uint32_t colour, float start, float end) {
    ApplyFog(colour, start, end);
    fogRecord = CFogRecord{colour, start, end, 1};
}

CFogRecord* GetFogRecord() {
    return &fogRecord;
}
void ClearFogRecord() {
    // Only the record is zeroed; no state is sent to the device.
    fogRecord = CFogRecord{};
}

void SetSkinningMethod(uint32_t mode) {
    skinningMethod = mode;
}
uint32_t GetSkinningMethod() {
    return skinningMethod;
}
void SetSkinningEffectPointer(void* effect) {
    skinningEffect = effect;
}
void* GetSkinningEffect() {
    return skinningEffect;
}
