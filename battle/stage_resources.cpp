// A stage's battle life: its resources in engine slots, the per-frame update, the quake and
// the shaken camera.
#include "battle/effect_instance.h"
#include "battle/effect_table.h"
#include "battle/stage_file.h"
#include "engine/frame_timer.h"
#include "engine/graphics/camera.h"
#include "engine/graphics/render_state.h"
#include "engine/graphics/resource_tables.h"
#include "engine/helpers/file_name.h"
#include "engine/model/dmf_model.h"
#include "engine/sound/sound.h"
#include "fighter/battle_camera.h"
#include "platform/formats/byte_order.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

namespace {
const char kEffectFolder[] = "Effect\\";

bool IsTexture(uint8_t kind) {
    return kind == STAGE_OBJECT_SPRITE || kind == STAGE_OBJECT_SUN_FLARE;
}
bool IsMesh(uint8_t kind) {
    return kind == STAGE_OBJECT_MESH || kind == STAGE_OBJECT_SPINNING_MESH;
}

// The slot of a loaded resource of that name, else the next slot of its counter loaded from
// the pack; false when the load fails. Kinds other than texture, mesh and effect take nothing.
bool LoadNamedResource(const CPackFile* pack, const char* name, uint8_t kind, uint16_t* textures,
                       uint16_t* meshes, uint16_t* effects, uint16_t* slot, uint8_t* owns) {
    // 0xFFFF stands for "not loaded yet". A name found in a table reuses its slot with owns left
    // at 0, so when two objects name the same texture only the one that loaded it frees it.
    uint16_t found = 0xFFFF;
    uint16_t* counter = nullptr;
    *owns = 0;
    if (IsTexture(kind)) {
        found = FindTexture(name);
        counter = textures;
    } else if (IsMesh(kind)) {
        found = FindMesh(name);
        counter = meshes;
    } else if (kind == STAGE_OBJECT_EFFECT) {
        found = FindEffectDefinition(name);
        counter = effects;
    } else {
        return true;
    }
    if (found != 0xFFFF) {
        *slot = found;
        return true;
    }
    // The counter moves on before the load and is not put back on failure: with a counter of 40, a
    // failed load leaves it at 41 and slot 40 unrecorded.
    uint16_t next = (*counter)++;
    bool ok = IsTexture(kind) ? LoadTexturePack(pack, name, next)
              : IsMesh(kind)  ? LoadMeshPack(pack, name, next)
                              : LoadEffectDefinition(name, next, 1, kEffectFolder, pack);
    if (!ok) return false;
    *slot = next;
    *owns = 1;
    return true;
}

// Groups the kinds as LoadNamedResource does, so a slot goes back to the table it came from; other
// kinds free nothing.
void FreeOwnedSlot(uint8_t kind, uint16_t slot) {
    if (IsTexture(kind))
        FreeTexture(slot);
    else if (IsMesh(kind))
        FreeMesh(slot);
    else if (kind == STAGE_OBJECT_EFFECT)
        FreeEffectDefinition(slot);
}

// The resource kind of a text model's object by its name's extension; 255 for none.
uint8_t TextModelResourceKind(const std::string& name) {
    const char* ext = GetFileExtension(name.c_str());
    // The comparison is case-sensitive: "bmp" is a texture, while "BMP" gives 255 and the object
    // is skipped. Only the mesh extension is accepted in both cases.
    if (!strcmp(ext, "bmp") || !strcmp(ext, "jpg") || !strcmp(ext, "png") || !strcmp(ext, "dds"))
        return STAGE_OBJECT_SPRITE;
    if (!strcmp(ext, "x") || !strcmp(ext, "X")) return STAGE_OBJECT_MESH;
    if (!strcmp(ext, "efc")) return STAGE_OBJECT_EFFECT;
    return 255;
}

// Loads what a text model names that is not loaded yet, remembering the slots it took.
bool LoadTextModelResources(CStage* s, const CPackFile* pack, uint16_t* textures, uint16_t* meshes,
                            uint16_t* effects) {
    size_t n = s->textModel->objects.size();
    if (n == 0) return true;
    // One entry per object is enough room, since each object takes at most one slot;
    // textModelSlotCount says how many entries are in use.
    s->textModelSlots = new (std::nothrow) CStageOwnedSlot[n]();
    if (!s->textModelSlots) return false;
    for (const CDmfObject& o : s->textModel->objects) {
        if (o.name.empty()) continue;
        uint8_t kind = TextModelResourceKind(o.name);
        uint16_t slot = 0;
        uint8_t owns = 0;
        if (kind == 255) continue;
        if (!LoadNamedResource(pack, o.name.c_str(), kind, textures, meshes, effects, &slot, &owns))
            return false;
        // Recorded at once, so that if a later object fails, ReleaseResources still finds and
        // frees the slots taken before it.
        if (owns) s->textModelSlots[s->textModelSlotCount++] = CStageOwnedSlot{slot, kind};
    }
    return true;
}

// The last step of a successful load, also run alone when the stage is already loaded. It restarts
// the quake, shake step and clock, so a stage kept in memory begins each battle afresh.
void ApplyEnvironment(CStage* s, uint32_t screenShake) {
    SetFog(s->fogColour, s->fogStart, s->fogEnd);
    SetDirectionalLightSlot(1000.0f, &s->lightDirection, s->lightDiffuse, s->lightAmbient, s->lightSpecular,
                            0);
    s->loaded = 1;
    s->shakeStep = 0;
    s->quake = 0.0f;
    s->clock = 0.0f;
    s->screenShake = screenShake;
}

// If the second copy fails, the first stays in the record and is freed by the caller's
// ReleaseResources.
bool CopyCollisionMesh(CStage* s) {
    const CMeshRecord* mesh = GetMesh(s->collisionSlot);
    if (!mesh) return false;
    if (!mesh->GetVertexPositions(&s->collisionVertices)) return false;
    return mesh->GetFaceIndices(&s->collisionIndices);
}

// The offset of the shake for this call; the step moves on only while something shakes.
CkldVector3 ShakeOffset(CStage* s, const CCameraOverride* override, uint32_t shakeOn) {
    float overrideShake = override ? override->shake : 0.0f;
    // The stronger of the quake and the override's shake wins; they are not added.
    float a = s->quake > overrideShake ? s->quake : overrideShake;
    if (!((s->quake > 0.0f || overrideShake > 0.0f) && shakeOn)) return CkldVector3();
    // The step runs 1 to 10 and then 0. Each call that shakes advances it, so two views taken in
    // one frame get different offsets.
    if (++s->shakeStep > 10) s->shakeStep = 0;
    float step = float(s->shakeStep);
    // With amplitude 2, step 1 gives x = 2 * sin 36 = 1.18 and y = 2 * sin 108 = 1.90. The
    // vertical swing runs three times as fast, and both are back at zero at step 10.
    return CkldVector3::Make(a * std::sin(36.0f * step * kDegToRad), a * std::sin(108.0f * step * kDegToRad),
                             0.0f);
}

struct ShakenView {
    CkldVector3 eye, d, offset, up;
};

// Common to both camera outputs: picks the active override's view or the battle camera's, and
// turns the shake to face along it. An inactive override still adds its shake.
ShakenView ViewOf(CStage* s, const CBattleCamera* camera, const CCameraOverride* override, uint32_t shakeOn) {
    ShakenView v;
    v.offset = ShakeOffset(s, override, shakeOn);
    CkldVector3 lookAt;
    float yaw;
    bool useOverride = override && override->active;
    if (useOverride) {
        v.eye = override->eye;
        lookAt = override->lookAt;
        v.up = override->up;
    } else {
        v.eye = camera->eye;
        lookAt = camera->lookAt;
        v.up = camera->up;
    }
    // The look direction gets a fixed length of 12, so a given shake turns the view by the same
    // angle however far away the look-at point is. A sideways offset of 1 turns it by about 4.8
    // degrees.
    v.d = (lookAt - v.eye).Normalized() * 12.0f;
    // The override supplies no angles here, so its yaw in degrees is derived from the direction:
    // looking along -z gives 0.
    yaw = useOverride ? std::atan2(-v.d.x, -v.d.z) / kDegToRad : camera->angles.y;
    CkldMatrix m;
    m.SetRotationY(yaw);
    // Turning about the vertical axis makes the x part of the shake sideways to the view and
    // leaves the y part unchanged.
    v.offset.Transform(m);
    return v;
}

void PutI16(uint8_t* p, float unit) {
    PutLe16(p, uint16_t(int16_t(unit * 10000.0f)));
}
} // namespace

int CStage::LoadResources(const CPackFile* pack, uint16_t* textureSlot, uint16_t* meshSlot,
                          uint16_t* effectSlot, uint32_t shake) {
    if (!textureSlot || !meshSlot || !effectSlot) return 0;
    // A loaded stage keeps its slots and leaves the counters alone.
    if (loaded) {
        ApplyEnvironment(this, shake);
        return 1;
    }
    if (strcmp(GetFileExtension(modelFile), "dmf") == 0) {
        // A text model: the resources it names, then its own build. It has no collision mesh,
        // shaded mesh or objects.
        textModel = new (std::nothrow) CDmfModel;
        // Set before anything is loaded, because ReleaseResources returns at once while it is 0
        // and the failure path below would then free nothing.
        loaded = 1;
        if (!textModel || !textModel->LoadPack(pack, modelFile) ||
            !LoadTextModelResources(this, pack, textureSlot, meshSlot, effectSlot) || !textModel->Build()) {
            ReleaseResources();
            return 0;
        }
        collisionFlag = 0;
        collisionSlot = STAGE_NO_SLOT;
        shadedSlot = STAGE_NO_SLOT;
        ApplyEnvironment(this, shake);
        return 1;
    }
    // From here a failure releases what this call took.
    loaded = 1;
    // The slot fields and ownership marks are settled before the first load can fail, so the
    // release never acts on values left from an earlier load.
    modelSlot = (*meshSlot)++;
    collisionSlot = STAGE_NO_SLOT;
    shadedSlot = STAGE_NO_SLOT;
    for (uint32_t i = 0; objects && i < objectCount; ++i)
        objects[i].ownsSlot = 0;
    bool ok = LoadMeshPack(pack, modelFile, modelSlot);
    if (ok && collisionFlag) {
        collisionSlot = (*meshSlot)++;
        ok = LoadMeshPack(pack, collisionFile, collisionSlot) && CopyCollisionMesh(this);
    }
    if (ok && shadedFile[0]) {
        shadedSlot = (*meshSlot)++;
        ok = LoadMeshPack(pack, shadedFile, shadedSlot);
    }
    for (uint32_t i = 0; ok && objects && i < objectCount; ++i) {
        CStageObject* o = &objects[i];
        ok = LoadNamedResource(pack, o->resourceFile, o->kind, textureSlot, meshSlot, effectSlot, &o->slot,
                               &o->ownsSlot);
        o->offsetU = o->offsetV = 0.0f;
        // A full timer makes an effect object spawn on the first update instead of one interval
        // later.
        o->timer = o->rate;
    }
    if (!ok) {
        ReleaseResources();
        return 0;
    }
    ApplyEnvironment(this, shake);
    return 1;
}

// Undoes a complete or a partly failed load. It does nothing when the stage is not loaded, so
// repeated calls are harmless.
void CStage::ReleaseResources() {
    if (!loaded) return;
    // The positions go back through delete[] and the indices through free, so the code that fills
    // these arrays must allocate them to match.
    delete[] collisionVertices.positions;
    free(collisionIndices.indices);
    collisionVertices = CMeshVertexPositions{nullptr, 0, 0};
    collisionIndices = CMeshFaceIndices{nullptr, 0};
    // The same extension test as in LoadResources picks the branch, so modelFile must not change
    // while the stage is loaded; ReadBytes calls Destroy before it overwrites the names.
    if (strcmp(GetFileExtension(modelFile), "dmf") == 0) {
        // Its resources are bound to slots by name: only the ones this load took are freed.
        if (textModel) textModel->Free();
        delete textModel;
        textModel = nullptr;
        for (uint32_t i = 0; i < textModelSlotCount; ++i)
            FreeOwnedSlot(textModelSlots[i].kind, textModelSlots[i].slot);
        delete[] textModelSlots;
        textModelSlots = nullptr;
        textModelSlotCount = 0;
    } else {
        FreeMesh(modelSlot);
        if (collisionSlot != STAGE_NO_SLOT) FreeMesh(collisionSlot);
        if (shadedSlot != STAGE_NO_SLOT) FreeMesh(shadedSlot);
        // Only what this stage loaded: a shared or catalogue resource stays.
        for (uint32_t i = 0; objects && i < objectCount; ++i) {
            CStageObject* o = &objects[i];
            // Clearing the mark after the free keeps a later release from freeing a slot that may
            // by then belong to something else.
            if (o->ownsSlot) FreeOwnedSlot(o->kind, o->slot);
            o->ownsSlot = 0;
        }
    }
    collisionSlot = STAGE_NO_SLOT;
    shadedSlot = STAGE_NO_SLOT;
    shakeStep = 0;
    quake = 0.0f;
    loaded = 0;
    clock = 0.0f;
}

void CStage::Update() {
    float s = GetFrameSeconds();
    if (quake > 0.0f) {
        quake -= s * 0.5f;
        // Reached once per quake, in the frame that uses up the amplitude: a quake of 2 rumbles
        // for 4 seconds. The value may end slightly below zero, which StartQuake counts as zero.
        if (quake <= 0.0f) StopSound(kStageRumbleSound, 0, 1);
    }
    for (uint32_t i = 0; objects && i < objectCount; ++i) {
        CStageObject* o = &objects[i];
        o->timer += s;
        if (o->scrollU != 0.0f || o->scrollV != 0.0f) {
            o->offsetU += s * o->scrollU;
            o->offsetV += s * o->scrollV;
        }
        if (o->kind == STAGE_OBJECT_SPINNING_MESH) o->rotation.y += s * o->rate;
        // The timer restarts from zero and drops the overshoot, so there is at most one spawn per
        // update. With a rate of 0.1 and frames of 0.017 seconds, it fires every sixth frame, at
        // 0.102.
        if (o->timer >= o->rate) {
            if (o->kind == STAGE_OBJECT_EFFECT && loaded) SpawnEffect(&o->position, &o->rotation, 1, o->slot);
            o->timer = 0.0f;
        }
    }
    clock += s;
}

void CStage::StartQuake(float amount) {
    if (amount == 0.0f) {
        quake = 0.0f;
        StopSoundAll(kStageRumbleSound);
        return;
    }
    float current = quake > 0.0f ? quake : 0.0f;
    // A weaker quake does not replace a stronger one still running, and a negative amount is
    // ignored. An equal amount restarts the amplitude and the sound.
    if (!(amount >= current)) return;
    quake = amount;
    PlaySoundFree(kStageRumbleSound, 1, 1);
}

void CStage::SetQuakeCamera(const CBattleCamera* camera, const CCameraOverride* override) {
    if (!camera) return;
    ShakenView v = ViewOf(this, camera, override, screenShake);
    // The shake moves only the target; the eye stays in place. The setting copied at load decides
    // whether it applies.
    CkldVector3 target = v.eye + v.d + v.offset;
    SetupCamera(0, 1, &v.eye, &target, &v.up, 0);
}

void CStage::ShakeEyeAndTarget(uint8_t* out, const CBattleCamera* camera, const CCameraOverride* override,
                               uint32_t shakeOn) {
    if (!out || !camera) return;
    ShakenView v = ViewOf(this, camera, override, shakeOn);
    // Adding the offset before normalising turns the shake into a change of direction, as only a
    // unit vector is stored.
    CkldVector3 dir = (v.d + v.offset).Normalized();
    CkldVector3 up = v.up.Normalized();
    // The record is 25 bytes: the eye as three floats at 0, direction and up as six 16-bit values
    // from 12, and the darkening at 24. The darkening is taken even from an inactive override.
    PutLeF32(out, v.eye.x);
    PutLeF32(out + 4, v.eye.y);
    PutLeF32(out + 8, v.eye.z);
    PutI16(out + 12, dir.x);
    PutI16(out + 14, dir.y);
    PutI16(out + 16, dir.z);
    PutI16(out + 18, up.x);
    PutI16(out + 20, up.y);
    PutI16(out + 22, up.z);
    out[24] = override ? override->darkening : 0;
}
