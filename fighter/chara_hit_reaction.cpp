// A fighter's reaction to a hit: its motion, stun time, blow-away speed and voice, repeated
// heavy hits escalating into a blow-away, the bind and the hold; then the damage, and the
// attacker's combo count.
#include "fighter/chara.h"
#include "platform/sys/sys.h"

#include <cmath>

namespace {
const uint8_t kKeepMotion = 255;
const uint16_t kBlowOffSound = 30;
const uint16_t kBindEffect = 211;
const uint8_t kBindSlot = 1;
const uint32_t kHeavyEscalation = 4; // the fourth heavy reaction of a series blows away
const float kStunCap = 120;
const float kReactionWindow = 0.5f;
const float kComboWindow = 1.2f;
const float kMeleeHitStop = 0.05f;
const uint8_t kBlowAwayVoice = 8, kFirstHurtVoice = 3, kHurtVoices = 5;

enum TimerRule : uint8_t {
    TIMER_KEPT,
    TIMER_ZERO,
    TIMER_CAPPED,    // min(knock-back, 120) plus the attacker's combo count
    TIMER_KNOCKBACK, // the knock-back itself: how long a bind holds
};

struct ReactionRow {
    uint8_t role; // kKeepMotion: the motion goes on
    TimerRule timer;
    uint8_t forced; // restart the motion even when it already plays
};

// By reaction type 0 to 15 (16 is the hold).
const ReactionRow kReactions[16] = {
    {20, TIMER_KEPT, 1},
    {21, TIMER_KEPT, 1},
    {22, TIMER_KEPT, 1},
    {23, TIMER_KEPT, 1},
    {24, TIMER_KEPT, 1},
    {25, TIMER_KEPT, 1},
    {26, TIMER_KEPT, 1},
    {27, TIMER_ZERO, 1},
    {30, TIMER_ZERO, 1},
    {31, TIMER_ZERO, 1},
    {34, TIMER_CAPPED, 1},
    {35, TIMER_CAPPED, 1},
    {kKeepMotion, TIMER_KNOCKBACK, 1},
    {40, TIMER_KNOCKBACK, 0},
    {40, TIMER_KNOCKBACK, 0},
    {kKeepMotion, TIMER_KNOCKBACK, 1},
};

// Type 16 between two free fighters: each holds the other.
void Hold(CChara* t, CChara* a) {
    if (!a || t->owner.Get() || a->owner.Get()) return;
    t->owner = a;
    t->state = CHARA_HELD;
    t->activeHitMask = 0;
    a->owner = t;
    a->activeHitMask = 0;
    t->target = a;
    a->target = t;
}

// Starts an accepted reaction; answers the type it became (a heavy series escalates).
uint8_t StartReaction(CChara* t, uint8_t type, float kb, const CChara* a) {
    const float combo = a ? float(a->hitCount) : 0.0f;
    if (type >= 16) return type;
    ReactionRow row = kReactions[type];
    float timer = t->stateTimer;
    if ((type == 5 || type == 6) && t->heavyReactionCount >= kHeavyEscalation) {
        type = uint8_t(type + 5);
        row.role = kReactions[type].role;
        timer = std::fmin(kb + 25, kStunCap) + combo;
    } else if (row.timer == TIMER_ZERO) {
        timer = 0;
    } else if (row.timer == TIMER_CAPPED) {
        timer = std::fmin(kb, kStunCap) + combo;
    } else if (row.timer == TIMER_KNOCKBACK) {
        timer = kb;
    }
    t->stateTimer = timer;
    if (row.role != kKeepMotion) t->SetMotion(t->motionTable[row.role], 0, row.forced);
    if (type == 8 || type == 9) t->PlaySound(kBlowOffSound, &t->position, 1, 0);
    if (type == 12)
        t->SpawnEffect(&t->position, &t->facing, 0, kBindEffect, 0, 0.0f, 0, ATTACH_NONE, kBindSlot, 1);
    return type;
}

void Voice(CChara* t, uint8_t type, uint8_t before) {
    if (before == CHARA_PROTECTED_SKILL) return;
    if (type >= kBlowAwayVoice) {
        t->PlayVoice(kBlowAwayVoice);
        return;
    }
    // Half the light hits on a fighter already stunned pass in silence.
    if ((SysRand() & 1) && before == CHARA_HIT_STUN) return;
    t->PlayVoice(uint8_t(kFirstHurtVoice + SysRand() % kHurtVoices));
}
} // namespace

uint32_t CChara::ApplyHitReaction(uint16_t damage, float kb, const CkldVector3* direction, uint8_t type,
                                  CChara* a, uint32_t strong, uint32_t lethal) {
    if (!direction) return 0;
    const uint8_t before = state, asked = type;
    if (!(state == CHARA_SKILL && !wallRaised && type < 5)) EndSkill(this);
    if (a && kb != 0) kb += float(a->hitCount);
    if (type <= 4)
        ++lightReactionCount;
    else if (type <= 6)
        ++heavyReactionCount;
    reactionCountTime = kReactionWindow;
    stats.counters[STAT_REFLECTIONS] = 0;
    if (state != CHARA_DOWN && AcceptsReaction(type, strong)) {
        ReleaseBind();
        if (type == 16) {
            Hold(this, a);
            return 0;
        }
        type = StartReaction(this, type, kb, a);
        blowSpeed = kb;
        reactionType = type;
        velocity = *direction;
        Voice(this, type, before);
        state = type == 10 || type == 11 ? CHARA_BLOWN_AWAY : CHARA_HIT_STUN;
        request = REQUEST_NONE;
    } else if ((state == CHARA_BLOWN_AWAY || state == CHARA_DOWN) && velocity.y <= -0.8f) {
        // Struck again while falling fast: thrown back up a little.
        blowSpeed = -kb / 3;
        SetMotion(motionTable[reactionType == 11 ? 36 : 37], 0, 1);
    }
    ApplyDamage(int16_t(damage), type, a, lethal);
    if (a) {
        if (type != 7) {
            a->hitCount = uint8_t(a->hitCount + 1);
            uint32_t* c = a->stats.counters;
            c[STAT_REACTIONS_CAUSED] += 1;
            if (c[STAT_BEST_COMBO_HITS] < a->hitCount) c[STAT_BEST_COMBO_HITS] = a->hitCount;
            a->hitCountTime = kComboWindow;
        }
        if (a->state == CHARA_MELEE) {
            hitStopTime = a->hitStopTime = kMeleeHitStop;
            return asked == 16 ? 0 : 1;
        }
    }
    if (hitStopTime > 0) hitStopTime = 0;
    return asked == 16 ? 0 : 1;
}
