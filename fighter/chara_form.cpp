// The weapon row, its own animation, and the change into another form (another character
// record copied over the character part).
#include "engine/graphics/resource_tables.h"
#include "fighter/chara.h"
#include "fighter/chara_arrays.h"
#include "fighter/chara_aura.h"
#include "fighter/net_senders.h"

namespace {
// The weapon switch's flash at the weapon point.
const uint16_t kWeaponSwitchEffect = 44;
// FollowedRotation resolves this code to effectRotation.
const uint8_t kAuraRotationCode = 21;

// The skin and instance of the current weapon row when it is animated and loaded.
CSkinMeshRecord* AnimatedWeapon(CChara* f, int* instance) {
    if (f->weapon >= f->weaponCount || !f->weapons || !f->weapons[f->weapon].animated || !f->weaponInstances)
        return nullptr;
    *instance = f->weaponInstances[f->weapon];
    CSkinMeshRecord* skin = GetSkin(f->weapons[f->weapon].modelId);
    // A negative instance number means that the row has no instance.
    return skin && *instance >= 0 ? skin : nullptr;
}
} // namespace

void SpawnAura(CChara* f, const CkldVector3* direction, uint32_t send) {
    const uint16_t effect = uint16_t(f->introEffect);
    const uint8_t* code = f->introEffectAttach;
    f->SpawnEffect(&f->position, direction, 0, effect, 1, 0.0f, code[0], kAuraRotationCode, 2, send);
    f->SpawnEffect(&f->position, direction, 0, effect, 1, code[1] == code[0] ? -0.17f : 0.0f, code[1],
                   kAuraRotationCode, 3, send);
    if (code[2] != ATTACH_NONE)
        f->SpawnEffect(&f->position, direction, 0, effect, 1, code[2] == code[0] ? -0.34f : 0.0f, code[2],
                       kAuraRotationCode, 4, send);
}

void CChara::SetWeaponAnimation(uint8_t animation, uint32_t send) {
    if (animation != weaponAnim) {
        weaponAnim = animation;
        weaponAnimTime = 0;
        weaponAnimClock = 0;
        int instance;
        if (CSkinMeshRecord* skin = AnimatedWeapon(this, &instance))
            skin->SetInstanceAnimation(instance, animation);
    }
    // Sent even when the animation was already the current one.
    if (send) SendWeaponAnimation(weapon, animation, GetFighterIndex());
}

uint32_t CChara::UpdateWeaponAnimEnd() {
    int instance;
    CSkinMeshRecord* skin = weaponAnim ? AnimatedWeapon(this, &instance) : nullptr;
    if (!skin) return 0;
    // The small margin lets a float time just below the length count as ended: a length of 30 ends
    // from about 29.999.
    const bool ended = weaponAnimTime >= float(skin->GetAnimationLength(weaponAnim)) - 0.001f;
    uint8_t next;
    // Form 2 never leaves its animation here. Form 11 goes from 2 to 1 and stays there.
    if (formId == 2) return 0;
    if (formId == 11 && weaponAnim == 1) return 0;
    if (formId == 11 && weaponAnim == 2) {
        next = 1;
    } else if (formId == 12 && weapon == 2) {
        if (weaponAnim != 1 && weaponAnim != 2) return 0;
        // For weapon 2 of form 12, animation 1 leads to 3 and 2 to 4, and those two then stay.
        next = uint8_t(weaponAnim + 2);
    } else {
        next = 0;
    }
    if (!ended) return 0;
    SetWeaponAnimation(next, 1);
    return 1;
}

void CChara::SwitchWeapon(uint8_t row) {
    if (row == weapon) return;
    // Set before the call below, which looks up the skin and sends the message by the current row.
    weapon = row;
    SetWeaponAnimation(0, 1);
    SpawnEffect(&weaponPosition, nullptr, 1, kWeaponSwitchEffect, 0, 0.0f, 2, ATTACH_NONE, EFFECT_SLOT_NONE,
                1);
}

void CChara::ChangeForm(const CCharaRecord* form, uint32_t send, uint32_t keepMotion) {
    if (!form) return;
    if (skinInstance != -1) SetSkinInstanceInUse(0, skinInstance, skinId);
    skinInstance = -1;
    const uint8_t oldMotion = motion;
    const float oldMotionTime = motionTime;
    for (uint8_t slot = 2; slot <= 4; ++slot)
        ReleaseEffectSlot(slot);
    // Bit slots are found through bits and bitCount, so they must be released while both still
    // describe the old form.
    if (bits)
        for (uint8_t n = 0; n < bitCount; ++n)
            ReleaseEffectSlot(uint8_t(EFFECT_SLOT_BIT_FIRST + n));
    // Effects that follow points of the old arrays keep their places.
    ReleaseFollowers(this, false);
    // The record copy below overwrites the counts and pointers of the old form, so its arrays must
    // be freed before it.
    FreeFighterArrays(this);
    const int16_t keptMaxHp = maxHp;
    // Only the CCharaRecord part is assigned, so the members CChara adds keep their values. maxHp
    // lies in that part and is put back afterwards.
    static_cast<CCharaRecord&>(*this) = *form;
    maxHp = keptMaxHp;
    weapon = introWeapon;
    AllocateFighterArrays(this);
    powerLevel = 0;
    powerTime = 0;
    motion = 0;
    motionTime = motionClock = partMotionTime = partMotionClock = 0;
    skinInstance = -1;
    ChooseColourVariants(this, true);
    CreateAnimControllers();
    // A fighter lying down keeps its motion even without keepMotion. The time is restored after
    // SetMotion so that the call can't overwrite it.
    if (keepMotion || state == CHARA_DOWN) {
        SetMotion(oldMotion, 1, 1);
        motionTime = oldMotionTime;
    } else {
        SetMotion(motionTable[MOTION_NEUTRAL], 1, 1);
    }
    // Without send the aura is not spawned locally either.
    if (!send) return;
    SendModelChange(formId, GetFighterIndex());
    if (introEffect != -1) SpawnAura(this, &facing, 1);
}
