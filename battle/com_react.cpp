// The computer opponent while its fighter is busy: the follow-up it asks for at the end of the
// running state, its escape from hit stun, its recovery from a blow-away, the steering of some
// skills, and the release of its waiting shots and stationed bits.
#include "battle/com_chara.h"
#include "battle/shot_list.h"
#include "engine/frame_timer.h"
#include "engine/math/matrix.h"

namespace {
enum : uint8_t { MOTION_DASH_END = 10, MOTION_DASH_WINDUP = 64 };
const uint32_t COM_LOCK_SKILL_A2 = COM_LOCK_SKILL_A0 << 2;
const uint8_t kGuardSkillRoutine = 2;
const float kLongPhase = 10.0f;
const float kFragileStun = 10.0f, kFragileInvincible = 0.7f;
const float kSlideCap = 150;
const float kDashEndTime = 0.5f;
const float kThinkShare = 0.4f; // of the busy interval, after a state has ended

// Skills whose held shot the computer steers toward its target, and how fast by level.
const uint8_t kSteeredSkills[] = {1, 16, 36, 52, 64};
// Indexed by level. A rate of 0 leaves levels 0 and 1 without steering, and the size is tied to
// COM_PASSIVE_LEVEL so that the clamp in ComSteerSkill cannot read past the end.
const float kSteerRates[COM_PASSIVE_LEVEL + 1] = {0, 0, 5, 15, 35, 35};
const uint8_t kRetargetSkill = 40, kPhaseSkipSkill = 54;

const uint8_t kRemoteShot = 14, kSwarmShot = 24, kMineShot = 54;
const uint16_t kTriggerSound = 24, kSwarmSound = 25;
const uint8_t kTriggerVoice = 24, kSwarmVoice = 25;
const float kMineReach = 45;
const uint8_t BIT_STATIONED = 4, BIT_SENT = 9;
const float kBitSpread = 20;

// Remote shots and stationed bits wait while their fighter is in one of these states; swarm shots
// and mines do not ask.
bool Recovering(uint8_t s) {
    return s == CHARA_HIT_STUN || s == CHARA_BLOWN_AWAY || s == CHARA_DOWN;
}

// Launches the held shots from slot `from` on; `emptyAll` empties every slot launched, else
// only those whose shot says so.
void LaunchFrom(CChara* f, uint8_t from, bool emptyAll) {
    for (uint8_t i = from; i < CHARA_SHOT_SLOTS; ++i) {
        CShot* s = f->shots[i];
        if (!s) continue;
        const uint32_t drop = s->Launch();
        // With emptyAll false a slot keeps its pointer when Launch returns 0, so the next
        // ComReleaseHeldShots finds that shot again.
        if (emptyAll || drop) f->shots[i] = nullptr;
    }
}

// The state's follow-up, asked for while the state runs.
void PlanFollowUp(CComChara* f, CStage* stage, int32_t r) {
    // Leaves its result in the fighter for the RunState call that follows in ComReactInState. The
    // caller comes here only with no request pending, so none is overwritten.
    CChara* target = f->target;
    switch (f->state) {
    case CHARA_SHOT:
        if (target) {
            const CkldVector3 v = f->ComTargetDisplacement();
            if (!f->IsPathBlockedByStage(&v, stage)) f->request = REQUEST_SHOT;
        }
        return;
    case CHARA_BANISH_MOVE:
        if (target && target->state == CHARA_HIT_STUN) {
            f->request = REQUEST_MELEE;
            return;
        }
        [[fallthrough]];
    case CHARA_STEP:
        if (f->ComIsBehindTarget()) f->request = REQUEST_MELEE;
        return;
    case CHARA_BOOST_DASH:
        if (f->stateTimer >= kDashEndTime && f->motion != f->motionTable[MOTION_DASH_WINDUP])
            f->SetMotion(f->motionTable[MOTION_DASH_END], 1, 0);
        else if (f->dashAngle < 0 && target)
            f->SetMotion(f->motionTable[MOTION_DASH_WINDUP], 1, 0);
        return;
    case CHARA_MELEE: {
        const uint8_t limit = f->burst ? f->comboLengthBurst : f->comboLength;
        // The chain goes on only once hitMask holds this target's bit, and below the limit: with a
        // limit of 3, index 2 still asks and index 3 does not.
        if (target && (f->hitMask & target->fighterBit) && f->comboIndex < limit) f->request = REQUEST_MELEE;
        return;
    }
    case CHARA_HIT_STUN: {
        if (f->reactionType >= 10) return;
        const bool chance = r <= f->LevelRow().guardChance;
        if (chance && f->mp >= f->mpHigh && f->GetBoostDashCost() <= f->mp && f->charaType != 4 &&
            f->charaType != 5) {
            f->request = REQUEST_BOOST_DASH;
            f->stepAngle = -1;
            // r is the draw that already passed guardChance, so 270 can come up only at a
            // guardChance of 50 or more; with 40 the angle is 90.
            if (target && target->state == CHARA_SKILL) f->stepAngle = r < 50 ? 90.0f : 270.0f;
        } else if (chance && f->blowSpeed >= kSlideCap && f->stateTimer <= 0.15f &&
                   (f->reactionType == 8 || f->reactionType == 9)) {
            f->blowSpeed = kSlideCap;
        }
        return;
    }
    case CHARA_BLOWN_AWAY:
        // Takes extra time off the state. Update makes the same cut on frames without a decision,
        // so a change to one belongs in both.
        f->stateTimer -= GetFrameSeconds() * f->LevelRow().recoveryFactor;
        return;
    default:
        return;
    }
}
} // namespace

void CComChara::ComReactInState(CStage* stage, CChara** fighters, uint8_t count) {
    // Drawn before the early returns, so a call uses up one number here whichever way it goes;
    // moving it would shift the sequence that later draws get.
    const int32_t r = ComRand() % 100;
    if (request == REQUEST_NONE) {
        if (level == COM_PASSIVE_LEVEL) return;
        const uint32_t scripted = actionLocks & COM_LOCK_SCRIPTED;
        // Any scripted lock besides the fragile one suppresses the follow-up; the fragile lock by
        // itself still plans as usual.
        if (scripted != 0 && scripted != COM_LOCK_FRAGILE) {
            if ((actionLocks & COM_LOCK_SKILL_A2) && skillId == kGuardSkillRoutine && skillPhase == 2)
                phaseTimer = kLongPhase;
        } else {
            // A fragile fighter falls from a binding hit.
            if ((actionLocks & COM_LOCK_FRAGILE) && state == CHARA_HIT_STUN &&
                (reactionType == 13 || reactionType == 14)) {
                hp = 0;
                stateTimer = kFragileStun;
                invincibleTime = kFragileInvincible;
            }
            PlanFollowUp(this, stage, r);
        }
    }
    if (RunState(nullptr, fighters, count) && state == CHARA_FREE) {
        action = COM_IDLE;
        // Update keeps a think time that is not negative, so this replaces the full interval: with
        // a busyInterval of 0.5 the next decision comes after 0.2 s.
        thinkTimer = LevelRow().busyInterval * kThinkShare;
    }
}

void CComChara::ComSteerSkill(CChara** fighters, uint8_t count, CStage* stage) {
    for (uint8_t id : kSteeredSkills) {
        if (skillId != id) continue;
        CChara* t = target;
        if (shots[0] && t) {
            const CkldVector3 v = t->position - position;
            const float rate = kSteerRates[level <= COM_PASSIVE_LEVEL ? level : COM_PASSIVE_LEVEL];
            if (rate > 0) TurnYawToward(&v, rate);
        }
        return;
    }
    if (skillId == kRetargetSkill) {
        // Update does not call ComChooseTarget while the fighter is busy, so this skill does it
        // here, once the timer has run out or the target is gone.
        if (skillPhase == 2 && shots[0] && (retargetTimer <= 0 || !target)) {
            ComChooseTarget(fighters, count, stage);
            retargetTimer = 2.0f;
        }
    } else if (skillId == kPhaseSkipSkill && skillPhase == 1) {
        skillPhase = 3;
    }
}

uint32_t CComChara::ComReleaseHeldShots(CChara** fighters, uint8_t count) {
    for (uint8_t i = 0; i < CHARA_SHOT_SLOTS; ++i) {
        CShot* s = shots[i];
        if (!s) continue;
        CChara* t = target;
        switch (s->GetType()) {
        case kRemoteShot:
            // The break leaves only the switch, so a shot that has to wait does not hold up the
            // slots after it.
            if (!ComIsTargetOpen() || Recovering(state)) break;
            PlaySound(kTriggerSound, &position, 0, 0);
            // Launches whatever is held from this slot on, not just remote shots; earlier slots
            // have already been passed over.
            LaunchFrom(this, i, true);
            return 1;
        case kSwarmShot:
            if (s->IsHeadingAt(t)) break;
            PlaySound(kSwarmSound, &position, 0, 0);
            PlayVoice(kSwarmVoice);
            LaunchFrom(this, i, false);
            return 1;
        case kMineShot: {
            if (s->IsHeadingAt(t)) break;
            bool close = false;
            for (uint8_t k = 0; fighters && k < count && !close; ++k) {
                if (!fighters[k]) continue;
                CkldVector3 body;
                fighters[k]->GetBodySphereCentre(&body);
                // Any fighter in the array within 45 of the mine sets it off, the target or not,
                // measured from the body sphere's centre.
                close = (body - s->position).Length() <= kMineReach;
            }
            if (!close) break;
            PlayVoice(kSwarmVoice);
            s->Launch();
            return 1;
        }
        default:
            break;
        }
    }
    // Reached only when no shot was released, so shots and bits do not go in the same call.
    if (Recovering(state) || !bits) return 0;
    for (uint8_t i = 0; i < bitCount; ++i) {
        if (bits[i].type != BIT_STATIONED || !ComIsTargetOpen()) continue;
        PlaySound(kTriggerSound, &position, 0, 0);
        if (i == 0) PlayVoice(kTriggerVoice);
        CkldVector3 body;
        GetBodySphereCentre(&body);
        for (uint8_t j = i; j < bitCount; ++j) {
            if (bits[j].type != BIT_STATIONED) continue;
            const float x = float(ComRand() % 360), y = float(ComRand() % 360), z = float(ComRand() % 360);
            CkldMatrix turn;
            turn.SetRotationAngles(x, y, z);
            // Rotation keeps length, so each bit is sent to a point 20 from the body centre, in a
            // random direction.
            const CkldVector3 goal = body + CkldVector3::Make(0, 0, kBitSpread).Transformed(turn);
            SetBitState(&bits[j].position, &goal, target, BIT_SENT, j, 1);
        }
        return 1;
    }
    return 0;
}
