// Drawing a dmf model: its material faces, then its placed sprites, meshes and effects, each item
// at its key of the moment.
#include "engine/graphics/camera.h"
#include "engine/graphics/render_state.h"
#include "engine/graphics/resource_tables.h"
#include "engine/model/dmf_effect.h"
#include "engine/model/dmf_model.h"
#include "platform/gfx/gfx.h"
#include "platform/formats/xfile_mesh.h"

#include <cstring>

namespace {

// Zero means no mode of its own: the current one stays, which within Draw may be what an earlier
// material or item set.
void ApplyBlending(uint32_t blending) {
    if (blending != 0 && blending != GetBlendMode()) SetBlendMode(blending);
}

// S x R (with the billboard of the item's mode), the key translation and, for sprites
// that face the camera, the world's translation alone after it.
CkldMatrix ItemWorld(const CDmfObjectItem& item, const CDmfKey& key, const CkldMatrix& world, bool sprite) {
    CkldMatrix s, r, t;
    CkldVector3 scale, angle;
    scale.x = key.scale[0], scale.y = key.scale[1], scale.z = key.scale[2];
    angle.x = key.angle[0], angle.y = key.angle[1], angle.z = key.angle[2];
    s.SetScaling(&scale);
    r.SetRotation(&angle);
    CCameraRecord* cam = GetCurrentCamera();
    if (cam && item.billboard >= 1 && item.billboard <= 3) {
        CkldMatrix b;
        if (item.billboard == 1)
            BuildBillboardMatrix(cam, &b);
        else if (item.billboard == 2)
            b = *cam->GetBillboardMatrix();
        else
            BuildYawBillboardMatrix(cam, &b);
        // The billboard comes after the key angles, so these turn the item in its own space first.
        // Without a current camera only the angles apply.
        r = r * b;
    }
    // The world must not turn a camera-facing sprite again, so only its position goes through the
    // world's rotation and scale, and move adds the translation last. With a world turned 90
    // degrees about Z and placed at (10, 0, 0), key position (1, 0, 0) puts the sprite at (10, 1,
    // 0).
    if (sprite && item.billboard >= 1 && item.billboard <= 3) {
        CkldMatrix rotation = world;
        rotation.m[12] = rotation.m[13] = rotation.m[14] = 0.0f;
        float p[3];
        XMatrix xm;
        memcpy(xm.m, rotation.m, sizeof xm.m);
        XTransformPoint(xm, key.position, p);
        t.SetTranslationXYZ(p[0], p[1], p[2]);
        CkldMatrix move;
        move.SetTranslationXYZ(world.m[12], world.m[13], world.m[14]);
        return s * r * t * move;
    }
    t.SetTranslationXYZ(key.position[0], key.position[1], key.position[2]);
    return s * r * t * world;
}

} // namespace

// The world matrix is set once for the material faces, while meshes and sprites get a matrix of
// their own from ItemWorld. materialDraws runs parallel to materials, and resources to objects, so
// an index must mean the same entry in both. The result is 1 even when a null world draws nothing.
int CDmfModel::Draw(const CkldMatrix* world, float time) {
    if (!world) return 1;
    // Kept for the restore at the end, since ApplyBlending changes a mode that outlives this call.
    const uint32_t kept = GetBlendMode();
    SetWorldMatrix(world);
    const uint32_t stride = XFvfStride(drawFvf);
    for (size_t i = 0; i < materialDraws.size() && !drawVertexBytes.empty(); ++i) {
        const CDmfMaterialDraw& d = materialDraws[i];
        if (d.faceCount == 0) continue;
        const GfxMaterial g = ToGfxMaterial(d.material);
        GfxSetMaterial(&g);
        GfxSetTexture(0, d.texture);
        ApplyBlending(materials[i].blending);
        GfxSetVertexFormat(drawFvf);
        // A face takes three indices, so firstFace 10 starts at element 30.
        GfxDrawIndexedPrimitiveUP(GFXPT_TRIANGLELIST, uint32_t(vertices.size()), d.faceCount,
                                  &indexBytes[size_t(d.firstFace) * 3], drawVertexBytes.data(), stride);
    }
    // An objectRate of 30 at time 0.5 gives frame 15. Wrapping is left to EvaluateDmfItemKey, so
    // items with different last keys loop independently.
    const float frame = float(objectRate) * time;
    for (size_t o = 0; o < objects.size() && o < resources.size(); ++o) {
        const CDmfResource& res = resources[o];
        if (!res.object) continue;
        for (const CDmfObjectItem& item : objects[o].items) {
            CDmfKey key;
            EvaluateDmfItemKey(&item, frame, &key);
            // The kind alone decides what the untyped object pointer is cast to, so the two must
            // be set together.
            if (res.kind == 2) {
                const CkldMatrix w = ItemWorld(item, key, *world, false);
                ApplyBlending(item.blending);
                static_cast<CMeshRecord*>(res.object)->DrawTinted(&w, DmfColourArgb(key.colour));
            } else if (res.kind == 1) {
                const CkldMatrix w = ItemWorld(item, key, *world, true);
                ApplyBlending(item.blending);
                static_cast<CTextureRecord*>(res.object)->DrawQuad3D(&w, nullptr, DmfColourArgb(key.colour));
            } else if (res.kind == 4 && GetDmfEffectHooks()->drawInstance) {
                // The effect sits at the key position in the world, turned by the key angles,
                // at the model's frame.
                XMatrix xm;
                memcpy(xm.m, world->m, sizeof xm.m);
                float p[3];
                XTransformPoint(xm, key.position, p);
                // The item's scale, colour and blending are not passed on, and frame goes in
                // unwrapped because the hook wraps it by the effect's own length.
                GetDmfEffectHooks()->drawInstance(res.object, p, key.angle, frame);
            }
        }
    }
    if (GetBlendMode() != kept) SetBlendMode(kept);
    return 1;
}
