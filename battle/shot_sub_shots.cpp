// The follow-ups of a shot by type: a blast or another shot where it struck or ended, an effect,
// a change of the shot itself, a drain of the struck fighter's gauges, or a grab that takes the
// struck fighter into the owner's skill.
#include "battle/shot_common.h"
#include "battle/shot_list.h"
#include "fighter/chara.h"

namespace {
enum : uint8_t {
    FOLLOW_SHOT,     // a new shot
    FOLLOW_EFFECT,   // a one-shot effect at the shot
    FOLLOW_VANISH,   // the shot vanishes at its next hit
    FOLLOW_STOP,     // the shot stops where it is
    FOLLOW_DRAIN,    // the struck fighter's gauges zeroed, 1 damage and the frame's MP
    FOLLOW_DRAIN_MP, // the gauges zeroed and 30 MP
    FOLLOW_GRAB,     // the owner's skill holds the struck fighter
};
enum : uint8_t {
    VALUE_ZERO,
    VALUE_HALF_POWER,
    VALUE_POWER,
};
enum : uint8_t {
    AIM_STRUCK = 1, // the new shot's target is the fighter struck or guarding (reasons 1, 2)
    NO_OWNER = 2,   // the new shot has no owner
    AT_SHOT = 4,    // made at the shot's own position instead of the point handed in
    WHEN_SPENT = 8, // only once the shot's power is 0 or below
};
const uint8_t AnyReason = 0x1F;
constexpr uint8_t Reason(uint8_t r) {
    return uint8_t(1u << r);
}

struct FollowRow {
    uint8_t types[5];
    uint8_t typeCount;
    uint8_t reasons;
    uint8_t action;
    uint8_t newType; // a new shot's type, an effect, or a grab's motion entry
    uint8_t value;
    uint8_t flags;
    uint16_t sound; // a grab's sound, 0xFFFF none
};

const FollowRow FollowRows[] = {
    {{5, 16}, 2, AnyReason, FOLLOW_SHOT, 133, VALUE_ZERO, 0, 0},
    {{10, 54}, 2, AnyReason, FOLLOW_SHOT, 129, VALUE_ZERO, 0, 0},
    {{19, 25, 30, 31, 55}, 5, AnyReason, FOLLOW_SHOT, 131, VALUE_HALF_POWER, AIM_STRUCK, 0},
    {{115, 116}, 2, AnyReason, FOLLOW_SHOT, 131, VALUE_POWER, AIM_STRUCK, 0},
    {{20}, 1, AnyReason, FOLLOW_EFFECT, 114, VALUE_ZERO, 0, 0},
    {{26}, 1, AnyReason, FOLLOW_SHOT, 135, VALUE_ZERO, 0, 0},
    {{56}, 1, AnyReason, FOLLOW_SHOT, 134, VALUE_ZERO, 0, 0},
    {{126}, 1, Reason(SUB_SHOT_ENDED), FOLLOW_SHOT, 134, VALUE_ZERO, 0, 0},
    {{71}, 1, AnyReason, FOLLOW_SHOT, 130, VALUE_ZERO, 0, 0},
    {{89}, 1, AnyReason, FOLLOW_SHOT, 136, VALUE_ZERO, 0, 0},
    {{90}, 1, AnyReason, FOLLOW_SHOT, 137, VALUE_ZERO, 0, 0},
    {{114}, 1, AnyReason, FOLLOW_SHOT, 139, VALUE_ZERO, 0, 0},
    {{144, 146, 148}, 3, AnyReason, FOLLOW_SHOT, 129, VALUE_ZERO, NO_OWNER | AT_SHOT | WHEN_SPENT, 0},
    {{145, 147}, 2, AnyReason, FOLLOW_SHOT, 138, VALUE_ZERO, NO_OWNER | AT_SHOT, 0},
    {{32}, 1, Reason(SUB_SHOT_STAGE), FOLLOW_VANISH, 0, VALUE_ZERO, 0, 0},
    {{92}, 1, Reason(SUB_SHOT_HIT) | Reason(SUB_SHOT_STAGE), FOLLOW_STOP, 0, VALUE_ZERO, 0, 0},
    {{61, 82, 84}, 3, Reason(SUB_SHOT_HIT), FOLLOW_DRAIN, 0, VALUE_ZERO, 0, 0},
    {{65}, 1, Reason(SUB_SHOT_HIT), FOLLOW_DRAIN_MP, 0, VALUE_ZERO, 0, 0},
    {{6, 21, 27, 127, 68}, 5, AnyReason, FOLLOW_GRAB, 40, VALUE_ZERO, 0, 32},
    {{33, 45, 101}, 3, AnyReason, FOLLOW_GRAB, 0, VALUE_ZERO, 0, 32},
    {{85}, 1, AnyReason, FOLLOW_GRAB, 45, VALUE_ZERO, 0, 32},
    {{57}, 1, AnyReason, FOLLOW_GRAB, 42, VALUE_ZERO, 0, 0xFFFF},
};

const FollowRow* FindFollowRow(uint8_t type) {
    for (const FollowRow& r : FollowRows)
        for (uint8_t i = 0; i < r.typeCount; ++i)
            if (r.types[i] == type) return &r;
    return nullptr;
}

void ZeroGauges(CChara* f) {
    for (float& g : f->skillGauges)
        g = 0;
    f->burstGauge = 0;
    f->skillTimedFlag = 0;
    f->skillFlagTime = 0;
}

void LoseMp(CChara* f, float amount) {
    f->mp -= amount;
    if (f->mp < 0) f->mp = 0;
}

void PlayGrabSound(CChara* victim, uint16_t sound) {
    if (sound != 0xFFFF) victim->PlaySound(sound, victim->GetPosition(), 0, 0);
}

// The owner's running skill takes the struck fighter, when it runs, holds nobody and the
// fighter is up.
void Grab(CShot* s, CChara* victim, uint8_t reason, const FollowRow& row) {
    CChara* holder = s->owner;
    if (!holder) return;
    if (reason != SUB_SHOT_HIT || !victim) {
        holder->shots[0] = nullptr;
        return;
    }
    const bool takes =
        holder->state == CHARA_SKILL && victim->state != CHARA_DOWN && victim->hp > 0 && !holder->owner.Get();
    if (!takes) {
        holder->shots[0] = nullptr;
        PlayGrabSound(victim, row.sound);
        return;
    }
    victim->ReleaseBind();
    EndSkill(victim);
    holder->shots[0] = nullptr;
    holder->owner = victim;
    victim->owner = holder;
    victim->state = CHARA_HELD;
    victim->SetMotion(victim->GetMotionTable()[row.newType], 1, 0);
    holder->SetTarget(victim);
    victim->SetTarget(holder);
    PlayGrabSound(victim, row.sound);
}
} // namespace

void CShot::SpawnSubShot(CChara* fighter, const CkldVector3* point, uint8_t reason) {
    const FollowRow* row = FindFollowRow(param.type);
    if (!row || reason > SUB_SHOT_CLASH || !(row->reasons & Reason(reason))) return;
    switch (row->action) {
    case FOLLOW_SHOT: {
        if ((row->flags & WHEN_SPENT) && param.power > 0) return;
        const float value = row->value == VALUE_POWER        ? float(param.power)
                            : row->value == VALUE_HALF_POWER ? float(param.power) * 0.5f
                                                             : 0.0f;
        const bool struck = reason == SUB_SHOT_HIT || reason == SUB_SHOT_GUARDED;
        CChara* aim = (row->flags & AIM_STRUCK) && struck ? fighter : nullptr;
        CChara* by = (row->flags & NO_OWNER) ? nullptr : owner.Get();
        const CkldVector3 at = (row->flags & AT_SHOT) || !point ? position : *point;
        CreateShot(&at, nullptr, value, row->newType, by, aim, 0xFFFF);
        return;
    }
    case FOLLOW_EFFECT:
        SpawnEffect(&position, nullptr, 1, row->newType);
        return;
    case FOLLOW_VANISH:
        param.vanishOnHit = 1;
        return;
    case FOLLOW_STOP:
        param.lifetime = 5.0f;
        param.radius = 0;
        param.speed = 0;
        param.turnRate = 0;
        if (reason == SUB_SHOT_HIT && fighter) target = fighter;
        return;
    case FOLLOW_DRAIN:
    case FOLLOW_DRAIN_MP:
        if (!fighter) return;
        ZeroGauges(fighter);
        if (row->action == FOLLOW_DRAIN) {
            fighter->ApplyDamage(1, param.reaction, owner, 1);
            LoseMp(fighter, ShotFrameSeconds());
        } else {
            LoseMp(fighter, 30.0f);
        }
        return;
    case FOLLOW_GRAB:
        Grab(this, fighter, reason, *row);
        if (param.type == 57 && owner) owner->shots[0] = nullptr;
        return;
    default:
        return;
    }
}
