// Drawing a stage: its model, shaded mesh, objects and sun flare, and the skill darkening.
#include "battle/stage_file.h"
#include "engine/graphics/camera.h"
#include "engine/graphics/draw_front.h"
#include "engine/graphics/effect_tables.h"
#include "engine/graphics/primitives.h"
#include "engine/graphics/render_queue.h"
#include "engine/graphics/render_state.h"
#include "engine/graphics/resource_tables.h"
#include "engine/model/dmf_model.h"
#include "platform/gfx/effect.h"
#include "platform/gfx/gfx.h"

#include <cmath>

namespace {
// The sun stands at a fixed world point whatever the object's position.
const CkldVector3 kSunPoint = CkldVector3::Make(200.0f, 3650.0f, 3600.0f);
// Edges in texels: left, top, right, bottom. The glow lies directly below the core in the texture.
const TexelRect kGlowRect = {0, 192, 64, 254};
const TexelRect kCoreRect = {0, 128, 64, 192};
// along is the place on the line from the sun through the screen centre: 0 at the sun, 0.5 at the
// centre, 1 at the mirrored point. scale is the size with the sun at the centre, and alpha is
// faded further as the sun moves out.
struct FlareGhost {
    TexelRect rect;
    float along, scale, alpha;
};
// The right edges are 255, as the flare texture was authored.
const FlareGhost kGhosts[5] = {
    {{64, 128, 128, 192}, 0.18f, 0.5f, 0.8f},  {{192, 128, 255, 192}, 0.36f, 0.6f, 0.9f},
    {{128, 128, 192, 192}, 0.54f, 0.7f, 1.0f}, {{128, 128, 192, 192}, 0.72f, 0.6f, 0.9f},
    {{192, 128, 255, 192}, 0.90f, 0.5f, 0.8f},
};

uint32_t White(float alpha) {
    float a = alpha * 255.0f;
    // The negated test also turns NaN into 0, which a plain a <= 0 would let through to the cast.
    // An alpha of 0.5 gives 127, so 0x7FFFFFFF.
    uint32_t byte = !(a > 0.0f) ? 0 : a >= 255.0f ? 255 : uint32_t(a);
    return byte << 24 | 0xFFFFFF;
}

void DrawSunFlare(const CStageObject* o) {
    SetDeviceRenderState(GFXRS_FOGENABLE, 0);
    SetDeviceRenderState(GFXRS_ZENABLE, 0);
    const CCameraRecord* camera = GetCurrentCamera();
    CTextureRecord* tex = GetTexture(o->slot);
    float x = 0, y = 0, z = 0;
    if (camera) camera->ProjectToNdc(&kSunPoint, &x, &y, &z);
    // The screen spans -1 to 1, so the flare still draws with the sun well past the edge, where
    // the large glow and the ghosts can reach into view. The z range drops a sun outside the depth
    // range.
    if (camera && tex && tex->texture && std::fabs(x) < 2.5f && std::fabs(y) < 2.5f && z >= 0.0f &&
        z < 1.0f) {
        const CProjectionRecord* p = GetProjectionRecord();
        float vx = float(p->viewportX), vy = float(p->viewportY);
        float w = float(p->viewportWidth), h = float(p->viewportHeight);
        // y is flipped because it points up in NDC and down on the screen: in a 1280 by 720
        // viewport at the origin, (0.5, 0.5) lands on (960, 180).
        float cx = vx + w * 0.5f * (x + 1.0f), cy = vy + h * 0.5f * (1.0f - y);
        // 0 at the screen centre and 1 in a corner, where fade is 0.7; d also enlarges the ghosts,
        // from 0.5 to 1.5 for the first.
        float d = std::sqrt(x * x + y * y) / std::sqrt(2.0f);
        float fade = 1.0f - 0.3f * d;
        tex->DrawQuadScaledZ(cx, cy, z, &kGlowRect, 20.0f, White(fade * 0.7f), 0, 1);
        tex->DrawQuadScaledZ(cx, cy, z, &kCoreRect, 1.0f, 0xFFFFFFFF, 0, 1);
        for (const FlareGhost& g : kGhosts) {
            float k = 1.0f - 2.0f * g.along;
            float gx = vx + w * 0.5f * (x * k + 1.0f), gy = vy + h * 0.5f * (1.0f - y * k);
            tex->DrawQuadScaledZ(gx, gy, z, &g.rect, g.scale + d, White(g.alpha * fade), 0, 1);
        }
    }
    // Reached on both paths, so a hidden sun also leaves fog and depth testing on for the next
    // object.
    SetDeviceRenderState(GFXRS_FOGENABLE, 1);
    SetDeviceRenderState(GFXRS_ZENABLE, 1);
}

void DrawObject(const CStageObject* o) {
    CkldMatrix world;
    world.SetRotation(&o->rotation);
    CkldMatrix at;
    at.SetTranslation(&o->position);
    // Rotation first, then translation, so the object turns about its own origin and not the
    // stage's.
    world *= at;
    if (GetBlendMode() != o->blendMode) SetBlendMode(o->blendMode);
    switch (o->kind) {
    case STAGE_OBJECT_SPRITE:
        DrawSprite3D(&world, nullptr, o->colour, o->slot);
        break;
    case STAGE_OBJECT_MESH:
    case STAGE_OBJECT_SPINNING_MESH: {
        const float uv[2] = {o->offsetU, o->offsetV};
        DrawMeshFx(&world, o->colour, nullptr, 0, uv, o->slot);
        break;
    }
    case STAGE_OBJECT_SUN_FLARE:
        DrawSunFlare(o);
        break;
    default:
        break;
    }
}

// Through the game effect's "Stage" technique with the mesh's own fog range, unless the
// shaders are off or the stage gives no such fog.
void DrawShadedMesh(const CkldMatrix* world, uint16_t slot, float fogStart, float fogEnd,
                    uint8_t shaderLevel) {
    ShaderFx* fx = GetPackEffect(0);
    // The negated test sends a fog start of 0, a negative one or NaN to the plain draw.
    if (!fx || shaderLevel == 2 || !(fogStart > 0.0f)) {
        DrawMesh(world, slot);
        return;
    }
    FxSetTechnique(fx, "Stage");
    FxSetFloat(fx, "g_FogStart", fogStart);
    // The parameter takes the length of the fog range, not its end: 100 to 500 passes 400.
    FxSetFloat(fx, "g_FogEnd", fogEnd - fogStart);
    DrawMeshCustomFx(world, slot, 0);
}
} // namespace

void CStage::Draw(uint8_t darkening, uint8_t shaderLevel) {
    SetDeviceRenderState(GFXRS_LIGHTING, 0);
    CkldMatrix identity;
    identity.SetIdentity();
    SetWorldMatrix(&identity);
    // A text model replaces the shaded mesh, the model and the objects; the darkening below
    // applies to either.
    if (textModel) {
        textModel->Draw(&identity, clock);
    } else {
        if (shadedSlot != STAGE_NO_SLOT)
            DrawShadedMesh(&identity, shadedSlot, shadedFogStart, shadedFogEnd, shaderLevel);
        DrawMesh(&identity, modelSlot);
        // Objects are still tested against the stage's depth but leave none of their own, so they
        // do not cut into one another. The queue is flushed before blending and depth writes are
        // put back.
        SetDeviceRenderState(GFXRS_ZWRITEENABLE, 0);
        for (uint32_t i = 0; objects && i < objectCount; ++i)
            if (objects[i].visible) DrawObject(&objects[i]);
        FlushRenderQueue();
        if (GetBlendMode() != BLEND_ALPHA) SetBlendMode(BLEND_ALPHA);
        SetDeviceRenderState(GFXRS_ZWRITEENABLE, 1);
    }
    if (darkening > 0) {
        Set2DMode();
        // darkening becomes the alpha of a black rectangle: 128 gives 0x80000000, about half dark.
        FillScreenRect(nullptr, uint32_t(darkening) << 24);
        Set3DMode();
    }
    SetDeviceRenderState(GFXRS_LIGHTING, 1);
}

void CStage::DrawBounds() {
    SetDeviceRenderState(GFXRS_ZENABLE, 1);
    CkldMatrix box;
    // No translation, so the mesh stays centred on the origin like the box KeepInStage clamps to;
    // it matches that box when mesh 0 spans -1 to 1 on each axis.
    box.SetScaling(&halfExtents);
    DrawMesh(&box, 0);
}
