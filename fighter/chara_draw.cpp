// A fighter drawn in a battle view: its look (textures, face, tint and the game effect's
// technique for the shader level, its state and its distance from the camera), its bones
// turned toward its aim and swing, the model, the copies that circle its target in one skill,
// the beam's control points and its weapon on its hand bones. Queued, the model and its
// additive extras are drawn by the translucent queue in depth order.
#include "battle/effect_instance.h"
#include "battle/shot_list.h"
#include "engine/graphics/draw_front.h"
#include "engine/graphics/effect_tables.h"
#include "engine/graphics/render_queue.h"
#include "engine/graphics/render_state.h"
#include "engine/graphics/resource_tables.h"
#include "engine/math/matrix.h"
#include "engine/model/skin_mesh_record.h"
#include "fighter/chara.h"
#include "platform/gfx/effect.h"

#include <algorithm>
#include <cmath>

namespace {
const float kFarCut = 550.0f; // beyond this a plain fighter is not drawn
const float kNearLook = 6.0f; // this close, the near look (grey, half clear, untextured)
const uint8_t kFormWithWeaponFirst = 11;
const uint8_t kFormAlwaysDrawn = 12;
const uint8_t kFormCircling = 19;
const uint8_t kFormFaceStill = 20;
const uint8_t kFormOffsetKnockout = 18;
const uint8_t kFaceRole = 89;
const uint8_t kHeadAimItem = 4, kStillFaceItem = 6, kForcedFace = 6;
const uint8_t kHiddenMaterial = 5;
const uint8_t kCircleSteps = 7;
const char kHeadBone[] = "atama";

// What the last QueueDraw gave every queued model.
const CkldVector3* QueuedCamera = nullptr;
// The queue's callback carries one value, the fighter, so the view is kept here. All queued
// fighters share the latest one, and the camera vector must stay valid until the queue has been
// drawn.
uint8_t QueuedLevel = 0;

// Level 2 works without an effect, so callers must accept null. UseTechnique then leaves the
// technique alone.
ShaderFx* ModelEffect(uint8_t level) {
    return level == 2 ? nullptr : GetPackEffect(0);
}

void UseTechnique(uint8_t level, const char* shader20, const char* shader11) {
    if (ShaderFx* fx = ModelEffect(level)) FxSetTechnique(fx, level == 0 ? shader20 : shader11);
}

// The rotation of the bone's offset matrix with its translation cleared. A missing bone or matrix
// gives the identity, so axes pass through unchanged.
CkldMatrix RotationPart(const CSkinBone* bone) {
    CkldMatrix r;
    r.SetIdentity();
    if (bone && bone->offsetMatrix) {
        r = *bone->offsetMatrix;
        r.m[12] = r.m[13] = r.m[14] = 0;
        r.m[15] = 1;
    }
    return r;
}

// The adjustment that turns the bone by the angles about the given axes of its own frame.
void TurnBone(CSkinBone* bone, const CkldVector3& angles) {
    bone->adjustment.SetRotation(&angles);
}

// Carries an axis through the bone's own rotation. TurnBones needs this because a bone's
// adjustment works in that bone's frame.
CkldVector3 AxisOf(const CSkinBone* bone, float x, float y, float z) {
    return CkldVector3::Make(x, y, z).Transformed(RotationPart(bone)).Normalized();
}

// Null when there are no weapons or the index is past the list, so each caller tests the row
// before reading it.
const tag_KLDWEAPON* CurrentWeapon(const CChara* f) {
    return f->weapons && f->weapon < f->weaponCount ? &f->weapons[f->weapon] : nullptr;
}

bool IsFirstShotHiding(const CChara* f) {
    const CShot* s = f->shots[0];
    return s && (s->GetType() == 62 || s->GetType() == 66);
}

bool HidesMaterial5(CChara* f) {
    if (IsFirstShotHiding(f)) return true;
    if (f->formId == kFormAlwaysDrawn && f->GetEffectSlot(11)) return true;
    return (f->formId == 15 || f->formId == 22 || f->formId == 23) && f->state == CHARA_PROTECTED_SKILL;
}

void ShowNearLook(CChara* f, uint8_t level) {
    // Passes the count itself, one past the last real entry: a list of 3 variants gets 3, where
    // the normal look accepts only 0 to 2.
    for (uint32_t i = 0; i < CHARA_VARIANT_LISTS; ++i)
        f->SetTextureVariant(f->textureVariantCounts[i], i);
    f->SetModelColour(0.5f, 0.5f, 0.5f, 0.5f);
    UseTechnique(level, "NonTexture_Version_20", "NonTexture_Version_11");
}

void ShowFace(CChara* f) {
    // An override leaves the face entries as they are, whatever the state.
    if (f->expressionOverride) return;
    uint8_t item0 = f->expression[0];
    uint32_t loop = 1;
    const bool protectedSkill = f->state == CHARA_PROTECTED_SKILL;
    if (f->state == CHARA_KNOCKED_OUT) {
        loop = 0;
    } else if (protectedSkill && f->formId == kFormAlwaysDrawn) {
        item0 = kHeadAimItem;
        loop = 0;
    } else if (protectedSkill && f->formId == kFormFaceStill) {
        item0 = kStillFaceItem;
        loop = 0;
    }
    // Writes entries 1, 2 and 5 of textureVariant, which ShowNormalLook then applies. ShowFace
    // must therefore run before that loop.
    f->UpdateExpression(item0, f->expression[1], f->expression[2], f->expressionTime, &f->textureVariant[1],
                        &f->textureVariant[2], &f->textureVariant[5], loop);
    if (protectedSkill && f->formId == kFormAlwaysDrawn && f->motion == f->motionTable[kFaceRole])
        f->textureVariant[2] = kForcedFace;
}

void ShowNormalLook(CChara* f, uint8_t level) {
    ShowFace(f);
    const bool offset = f->state == CHARA_KNOCKED_OUT && f->formId == kFormOffsetKnockout;
    for (uint32_t i = 0; i < CHARA_MODEL_VARIANT_LISTS; ++i) {
        const uint8_t count = f->textureVariantCounts[i], entry = f->textureVariant[i];
        // In the offset knockout look the second half of the list is used: with 8 entries, entry 1
        // becomes 5. An entry outside its list falls back to 0.
        if (entry < count)
            f->SetTextureVariant(offset ? uint8_t(entry + count / 2) : entry, i);
        else
            f->SetTextureVariant(0, i);
    }
    f->SetWeaponTextureVariant(f->weapon, f->textureVariant[6], 6);
    f->SetModelColour(f->alpha, 1, 1, 1);
    const bool grey = f->reactionType == 15 && f->state == CHARA_HIT_STUN;
    UseTechnique(level, grey ? "VersionGray_20" : "Version_20", grey ? "VersionGray_11" : "Version_11");
}

// A weapon row without a second hand hides slots 2 to 4 while the first beam point has a source.
// The alpha is written on every draw, so the effects come back as soon as that no longer holds.
void FadeAura(CChara* f) {
    const tag_KLDWEAPON* row = CurrentWeapon(f);
    const bool hidden = f->extraPointSources[0] != 0 && row && row->secondHandBone == 255;
    for (uint8_t slot = 2; slot <= 4; ++slot)
        if (CEffectInstance* e = f->GetEffectSlot(slot)) e->SetAlpha(hidden ? 0.0f : f->alpha);
}

// The bones turned for this draw; each found one is put back after the draw.
struct TurnedBones {
    CSkinBone* bones[4] = {};
    // The adjustments sit in the skin's bones, not in the fighter, so leaving them set would turn
    // whatever is drawn next with that skin.
    void Reset() {
        for (CSkinBone* b : bones)
            if (b) b->adjustment.SetIdentity();
    }
};

TurnedBones TurnBones(CChara* f, CSkinMeshRecord* skin) {
    TurnedBones t;
    // The found bone is stored as it is tested, so Reset touches just the bones that exist.
    if ((t.bones[0] = skin->FindBone(kHeadBone))) {
        const CkldVector3 x = AxisOf(t.bones[0], 1, 0, 0), y = AxisOf(t.bones[0], 0, 1, 0);
        TurnBone(t.bones[0], x * f->aimVector.x + y * f->aimVector.y);
    }
    if (f->aimBoneName[0] && (t.bones[1] = skin->FindBone(f->aimBoneName)))
        TurnBone(t.bones[1], AxisOf(t.bones[1], 0, 1, 0) * f->aimBoneAngle);
    // In this state Draw uses swingValue to spin the whole body, so the swing bones are left
    // alone.
    if (f->state == CHARA_PROTECTED_SKILL) return t;
    const char* names[2] = {f->swingBoneNameA, f->swingBoneNameB};
    const CkldVector3* axes[2] = {&f->swingAxisA, &f->swingAxisB};
    const float scales[2] = {f->swingScaleA, f->swingScaleB};
    for (int k = 0; k < 2; ++k) {
        // An empty name means the fighter has no such bone, and its place in the list stays null.
        if (!names[k][0] || !(t.bones[2 + k] = skin->FindBone(names[k]))) continue;
        const CkldVector3 axis = axes[k]->Transformed(RotationPart(t.bones[2 + k])).Normalized();
        TurnBone(t.bones[2 + k], axis * (f->swingValue * scales[k]));
    }
    return t;
}

// The copies of one skill standing around the target, 45 degrees apart.
void DrawCirclingCopies(CChara* f) {
    CChara* target = f->target;
    if (f->state != CHARA_PROTECTED_SKILL || f->formId != kFormCircling || !target) return;
    CkldVector3 turn = f->facing;
    CkldVector3 d = target->position - f->position;
    // One more copy appears with each unit of motion time: at 3.5 there are 2, and below 2 none.
    // The 7 at most, with the fighter itself, fill the circle in steps of 45 degrees.
    const float copies = std::min(std::trunc(f->motionTime - 1.0f), float(kCircleSteps));
    CkldMatrix step;
    step.SetRotationY(45.0f);
    for (int i = 0; i < int(copies); ++i) {
        // The offset is turned further on each pass and the yaw along with it, so each copy faces
        // the target as the fighter does.
        d = d.Transformed(step);
        turn.y += 45.0f;
        CkldMatrix w, move;
        w.SetRotationXY(&turn);
        const CkldVector3 at = target->position + d;
        move.SetTranslation(&at);
        w = w * move;
        DrawSkinMesh(&w, f->skinInstance, 0.0, f->skinId);
    }
}

// A source of 0 leaves the point unused. Points 0 and 4 come from hit spheres and the others from
// bones; when the sphere or bone is missing the point keeps its last value.
void TakeBeamPoints(CChara* f, CSkinMeshRecord* skin) {
    for (int i = 0; i < CHARA_EXTRA_POINTS; ++i) {
        const uint8_t s = f->extraPointSources[i];
        if (!s) continue;
        if (i == 0 || i == 4) {
            if (s < f->hitSphereCount && f->hitSphereCentres) f->extraPoints[i] = f->hitSphereCentres[s];
        } else if (skin) {
            const CSkinBone* bone = skin->GetBone(s);
            if (bone && bone->combinedMatrix) {
                const CkldMatrix& c = *bone->combinedMatrix;
                f->extraPoints[i].Set(c.m[12], c.m[13], c.m[14]);
            }
        }
    }
}
} // namespace

// Draws the fighter in a fixed order: look, world matrix, bone turns, model, then weapon. The look
// is chosen first because the model is drawn with the textures and technique then in force.
void CChara::Draw(const CkldVector3* camera, uint32_t nearLook, uint8_t level) {
    // Brings alpha into 0 to 1 before it reaches the colours, the aura and the weapon's byte
    // alpha. The comparison also turns NaN into 0.
    alpha = alpha > 0 ? std::min(alpha, 1.0f) : 0.0f;
    // Children are drawn even when there is no camera or this fighter is cut for distance, since
    // each makes its own tests.
    for (CChara* child : children)
        if (child) child->Draw(camera, nearLook, level);
    if (!camera) return;
    CkldVector3 centre;
    GetBodyCentre(&centre);
    const float dist = (centre - *camera).Length();
    const tag_KLDWEAPON* row = CurrentWeapon(this);
    // Past the far cut a fighter is still drawn if it has bit models, the exempt form, an owner or
    // a weapon with bones.
    if (dist >= kFarCut && !modelHasBits && formId != kFormAlwaysDrawn && !owner && (!row || !row->hasBones))
        return;

    if (dist <= kNearLook && nearLook)
        ShowNearLook(this, level);
    else
        ShowNormalLook(this, level);
    FadeAura(this);
    if (HidesMaterial5(this)) SetMaterialAlpha(0, kHiddenMaterial);

    CkldMatrix world, move;
    world.SetRotationXY(&facing);
    move.SetTranslation(&position);
    // Rotation comes first and translation second, so the fighter turns about its own position and
    // not about the origin.
    world = world * move;
    if (state == CHARA_PROTECTED_SKILL && swingValue != 0) {
        CkldMatrix spin;
        spin.SetRotationY(swingValue);
        // Multiplied in front, the spin acts before facing and position and so turns the body
        // about its own axis.
        world = spin * world;
    }

    CSkinMeshRecord* skin = GetSkin(skinId);
    // The body is posed for this draw only (its weapon and bit models keep theirs in the same
    // way): the next update starts from the pose the battle left.
    CSkinPoseKeep keep;
    KeepSkinPose(&keep, skin, skinInstance);
    TurnedBones turned;
    if (skin) turned = TurnBones(this, skin);
    if (formId == kFormWithWeaponFirst && skin) {
        // This form's weapon is drawn before the body, so the bone matrices it hangs on must be
        // worked out here. Advancing by 0 poses the skeleton without moving the animation on.
        skin->AdvanceTime(skinInstance, 0.0);
        skin->UpdateFrameMatrices(skin->GetRootFrame(), &world);
        DrawWeapon(skin, dist, nearLook);
    }
    if (modelHasBits)
        DrawBitsModel(&world, skin, uint32_t(skinInstance));
    else
        DrawSkinMesh(&world, skinInstance, 0.0, skinId);
    DrawCirclingCopies(this);
    // Has to wait until the body and the circling copies are drawn, as they all use the turned
    // bones.
    turned.Reset();
    TakeBeamPoints(this, skin);
    // The other forms draw the weapon after the body, and still before the kept pose is restored
    // below.
    if (formId != kFormWithWeaponFirst) DrawWeapon(skin, dist, nearLook);
    RestoreSkinPose(&keep);
}

// Draws the current weapon once for each hand bone the row names, in the same near or normal look
// as the body.
void CChara::DrawWeapon(CSkinMeshRecord* skin, float dist, uint32_t nearLook) {
    const tag_KLDWEAPON* row = CurrentWeapon(this);
    if (!row || !skin) return;
    const bool near = dist <= kNearLook && nearLook;
    const uint8_t hands[2] = {row->handBone, row->secondHandBone};
    for (int k = 0; k < 2; ++k) {
        // 255 marks a weapon held in one hand. Only the second entry is tested for it.
        if (k == 1 && hands[k] == 255) break;
        const CSkinBone* bone = skin->GetBone(hands[k]);
        // A bone that is missing or has no matrix yet skips this hand and not the other.
        if (!bone || !bone->combinedMatrix) continue;
        CkldMatrix grip, offset;
        grip.SetRotation(&row->gripAngles);
        offset.SetTranslation(&row->gripOffset);
        // Read from left to right: the weapon is turned in the grip, shifted by the grip offset,
        // turned by the bone's offset rotation and last carried to the posed bone.
        const CkldMatrix w = grip * offset * RotationPart(bone) * *bone->combinedMatrix;
        // A weapon without animation has no colour of its own to set, so the tint or alpha goes
        // with the draw call: an alpha of 0.5 becomes 127.
        if (!row->animated) {
            if (near)
                DrawMeshTinted(&w, 0x80808080, row->modelId);
            else
                DrawMeshAlpha(&w, uint8_t(alpha * 255.0f), row->modelId);
            continue;
        }
        if (near)
            SetWeaponColour(weapon, 0.5f, 0.5f, 0.5f, 0.5f);
        else
            SetWeaponColour(weapon, alpha, 1, 1, 1);
        // -1 stands for no instance when the fighter has no list of them.
        const int instance = weaponInstances ? weaponInstances[weapon] : -1;
        if (row->hasBones)
            DrawBitsModel(&w, GetSkin(row->modelId), uint32_t(instance));
        else
            DrawSkinMesh(&w, instance, 0.0, row->modelId);
    }
}

void CChara::QueueDraw(const CkldVector3* camera, uint8_t level) {
    QueuedCamera = camera;
    QueuedLevel = level;
    CkldVector3 centre;
    GetBodyCentre(&centre);
    // The queue keeps the bare pointer, so the fighter must outlive the queued draw. The model is
    // placed by its body centre, the extras by its position.
    QueueCallback(&centre, radius, DrawFighterModelCallback, reinterpret_cast<uintptr_t>(this));
    QueueExtras();
}

void CChara::QueueExtras() {
    QueueCallback(&position, radius, DrawFighterExtras, reinterpret_cast<uintptr_t>(this));
}

void DrawFighterModelCallback(uintptr_t user) {
    CChara* f = reinterpret_cast<CChara*>(user);
    if (!f) return;
    SetBlendMode(BLEND_ALPHA);
    // Queued fighters ask for the near look, so those within kNearLook of the camera turn grey and
    // half clear.
    f->Draw(QueuedCamera, 1, QueuedLevel);
}

// Draws the glowing parts with additive blending: trails, the afterimage and the beam.
void DrawFighterExtras(uintptr_t user) {
    CChara* f = reinterpret_cast<CChara*>(user);
    if (!f) return;
    SetBlendMode(BLEND_ADD);
    if (f->IsTrailShown())
        for (int k = 0; k < CHARA_TRAILS; ++k) {
            // A trail without points is skipped, while the others are still drawn.
            const uint8_t n = f->trailDefs[k].pointCount;
            if (n > 0) f->DrawTrail(f->trails[k].firstEdge, f->trails[k].secondEdge, n);
        }
    if (f->afterimageOn) f->DrawAfterimage();
    const tag_KLDWEAPON* row = CurrentWeapon(f);
    // The beam needs a weapon row that names a second hand. It is the counterpart of FadeAura,
    // which hides the aura when the row names none.
    if (f->extraPointSources[0] != 0 && row && row->secondHandBone != 255) DrawFighterBeam(f);
}
