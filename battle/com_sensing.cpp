// How the computer opponent reads its fight: whom to fight, whether the target is open to an
// attack or has turned its back, whether it runs a skill to keep away from, and on which side
// of the fighter's facing a point lies.
#include "battle/com_chara.h"
#include "fighter/chara_geometry.h"

#include <cmath>

namespace {
// Skills whose user is best left alone while they run.
const uint8_t kDangerousSkills[] = {6, 8, 18, 41, 42, 43, 45, 53, 56, 60, 61};

const float kFirstBest = -10000;
const float kKeeperBand = 100;   // a keeper scores deviations from its distance up to this
const float kRushReach = 40;     // a rusher scores candidates up to this beyond its distance
const float kTargetsMeBonus = 10;

// Candidates busy in a protected skill, held, down or dropping back in are not chosen.
bool Skipped(const CChara* c) {
    const uint8_t s = c->state;
    return s == CHARA_PROTECTED_SKILL || s == CHARA_HELD || s == CHARA_DOWN || s == CHARA_RESPAWN_DROP;
}
} // namespace


void CComChara::ComChooseTarget(CChara** fighters, uint8_t count, CStage*) {
    CChara* remembered = target;
    target = nullptr;
    FindNearTarget(fighters, count);
    if (!fighters || count == 0) {
        target = remembered;
        return;
    }
    if (count <= 1) {
        target = fighters[0];
        return;
    }
    if (owner) {
        target = owner.Get();
        return;
    }
    if (nearTarget) {
        target = nearTarget.Get();
        return;
    }
    CChara* best = nullptr;
    float bestScore = kFirstBest;
    for (uint8_t i = 0; i < count; ++i) {
        CChara* c = fighters[i];
        if (!c || Skipped(c)) continue;
        const float d = (c->position - position).Length();
        const float D = preferredDistance;
        float score = 0;
        if (keepDistance) {
            const float deviation = std::fabs(D - d);
            if (deviation <= kKeeperBand) score += distanceWeight * deviation;
        } else if (d <= D + kRushReach) {
            score += distanceWeight * (D + kRushReach - d);
        }
        // The share of health the candidate has lost (none counted for a record without HP).
        if (c->maxHp > 0) score += 100 * healthWeight * std::fabs(c->hp - float(c->maxHp)) / float(c->maxHp);
        if (c->target.Get() == this) score += kTargetsMeBonus;
        score += float(ComRand() % 10);
        if (score > bestScore) {
            bestScore = score;
            best = c;
        }
    }
    target = best ? best : remembered;
}

uint32_t CComChara::ComIsTargetOpen() const {
    const CChara* t = target;
    if (!t) return 0;
    if (t->target.Get() != this) return 1;
    switch (t->state) {
    case CHARA_MELEE:
    case CHARA_FINISHER_HOLD:
        return IsTargetNear() ? 0 : 1;
    case CHARA_HIT_STUN:
    case CHARA_BLOWN_AWAY:
    case CHARA_CHARGE:
        return 1;
    case CHARA_GUARD:
        return ComIsBehindTarget();
    default:
        return 0;
    }
}

uint32_t CComChara::ComIsBehindTarget() const {
    const CChara* t = target;
    if (!t) return 0;
    const CkldVector3 facingOfTarget = YawForward(t->facing.y);
    const CkldVector3 toTarget = t->position - position;
    return facingOfTarget.Dot(&toTarget) >= 0 ? 1 : 0;
}

uint32_t CComChara::ComIsTargetSkillSafe() const {
    const CChara* t = target;
    if (!t) return 1;
    for (uint8_t id : kDangerousSkills)
        if (t->skillId == id) return 0;
    return 1;
}

float CComChara::ComSignedAngleTo(const CkldVector3* point) const {
    CkldVector3 v = *point - position;
    v.y = 0;
    v = v.Normalized();
    const CkldVector3 f = YawForward(facing.y);
    const float a = v.AngleTo(&f);
    if (a <= 0.1f) return 0;
    return v.CrossProduct(&f).y < 0 ? a : -a;
}

CkldVector3 CComChara::ComTargetDisplacement() const {
    const CChara* t = target;
    return t ? t->position - position : CkldVector3();
}
