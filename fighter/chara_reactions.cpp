// Whether a fighter can be hit, takes a reaction or may escape, and which reaction a blow from
// a given side gives.
#include "fighter/chara.h"

uint32_t CChara::IsHittable() const {
    if (invincibleTime > 0) return 0;
    if (skillId == 86) return 1;
    if (alpha <= 0.1f) return 0;
    switch (state) {
    case CHARA_BANISH_MOVE:
    case CHARA_MAGIC_BURST:
    case CHARA_ESCAPE:
    case CHARA_PROTECTED_SKILL:
    case CHARA_HELD:
    case CHARA_RESPAWN_DROP:
        return 0;
    default:
        break;
    }
    if (motion == motionTable[MOTION_AIR_RECOVERY_A] || motion == motionTable[MOTION_AIR_RECOVERY_B])
        return 0;
    if ((state == CHARA_MELEE || state == CHARA_GUARD_COUNTER) && alpha <= 0.95f) return 0;
    if (state == CHARA_SKILL && skillId == 20 && skillPhase == 2) return 0;
    return 1;
}

uint32_t CChara::AcceptsReaction(uint8_t type, uint32_t strong) const {
    if (type == 16) return 1;
    if (type < 5 && formId == 18) return 0;
    if (state != CHARA_HIT_STUN && state != CHARA_BLOWN_AWAY) {
        bool armoured = state == CHARA_BOOST_DASH || (state == CHARA_SKILL && !wallRaised && skillArmour);
        for (uint8_t role = 61; role <= 65 && !armoured; ++role)
            armoured = motion == motionTable[role];
        return !armoured || type >= 5 ? 1 : 0;
    }
    switch (reactionType) {
    case 10:
    case 11:
        return type >= 12 ? 1 : 0;
    case 8:
    case 9:
        return type >= 8 ? 1 : 0;
    case 5:
    case 6:
    case 7:
        return type >= 5 || strong ? 1 : 0;
    case 12:
    case 15:
        return 0;
    default:
        return 1;
    }
}

uint32_t CChara::CanStartEscape() const {
    switch (state) {
    case CHARA_BANISH_MOVE:
    case CHARA_MAGIC_BURST:
    case CHARA_ESCAPE:
    case CHARA_BLOWN_AWAY:
    case CHARA_PROTECTED_SKILL:
    case CHARA_HELD:
    case CHARA_DOWN:
    case CHARA_RESPAWN_DROP:
        return 0;
    default:
        break;
    }
    if (state == CHARA_SKILL && (owner.Get() || wallRaised)) return 0;
    if (state == CHARA_HIT_STUN &&
        (reactionType == 12 || reactionType == 15 || reactionType == 13 || reactionType == 14))
        return 0;
    return 1;
}

uint8_t CChara::ChooseHitReaction(uint8_t type, const CkldVector3* direction) const {
    if (type >= 12 || !direction) return type;
    CkldMatrix yaw;
    yaw.SetRotationY(facing.y);
    const CkldVector3 forward = CkldVector3::Make(0, 0, -1).Transformed(yaw);
    const bool behind = forward.Dot(direction) >= 0;
    if (type >= 5) return behind ? uint8_t(type + 1) : type;
    if (behind) return 4;
    // The side in the fighter's own frame (its vertical part decides up against sideways).
    CkldMatrix back;
    back.SetRotationY(-facing.y);
    const CkldVector3 local = direction->Transformed(back);
    const float ax = local.x < 0 ? -local.x : local.x, ay = local.y < 0 ? -local.y : local.y;
    if (ax >= ay) return local.x > 0 ? 1 : 0;
    return local.y > 0 ? 3 : 2;
}
