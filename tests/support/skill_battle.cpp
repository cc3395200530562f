/*
 * Runs one skill at a time in a battle and records what it did. BeginBattle sets up the stage and
 * fighters, then RunSkill starts the skill, wraps the control callback to play the pad and the
 * guarding opponent, and steps frames until the skill ends or time runs out. What happened is read
 * from the recorder of sent events, which NewBattle and RunSkill both clear, so the ShotsBy and
 * CountBy queries cover just the latest run. Skill routines must be installed for this, which
 * SetUp does.
 */
#include "tests/support/skill_battle.h"
#include "battle/stage_file.h"
#include "platform/sys/sys.h"
#include "fighter/player_chara.h"
#include "fighter/skill_routines.h"
#include "skills/skill_effects.h"
#include "skills/skill_sets.h"
#include "skills/skill_steps.h"

#include <algorithm>
#include <cmath>

namespace {
bool InSkill(const CChara* f) {
    // The flag counts as well as the two states, so a skill still being charged is not taken for
    // one that has ended.
    return f->state == CHARA_SKILL || f->state == CHARA_PROTECTED_SKILL || f->skillStateFlag;
}
} // namespace

void SkillBattle::SetUp() {
    BattleFixture::SetUp();
    ASSERT_TRUE(UseStage(0));
    InstallSkillRoutines();
}

void SkillBattle::TearDown() {
    ClearSkillRoutines();
    BattleFixture::TearDown();
}

void SkillBattle::NewBattle() {
    EndBattle();
    frame = 0;
    // Reset here so that a guarding opponent of the last battle does not carry over; AddOpponent
    // sets it again.
    opponentKind = OPPONENT_NONE;
    SysSrand(1);
    sent.Clear();
    ASSERT_TRUE(UseStage(0));
}

CPlayerChara* SkillBattle::AddSkillUser(uint32_t record) {
    CPlayerChara* f = AddFighter(record, 0, 0);
    if (f) f->ApplyBattleRules(1, 5, 1, 1, 0, 0, 0, 0);
    return f;
}

CChara* SkillBattle::AddOpponent(SkillOpponent kind, uint32_t record) {
    opponentKind = kind;
    if (kind == OPPONENT_NONE) return nullptr;
    CPlayerChara* o = AddFighter(record, 1, 1);
    if (!o) return nullptr;
    o->ApplyBattleRules(1, 5, 1, 1, 0, 0, 0, 0);
    // Targets are linked only when slot 0 is filled, so the skill user has to be added first.
    if (fighters[0]) {
        fighters[0]->SetTarget(o);
        o->SetTarget(fighters[0]);
    }
    return o;
}

SkillRun SkillBattle::RunSkill(CChara* f, const SkillStart& start, float boundSeconds) {
    SkillRun run;
    // Cleared before the start, so events sent by the start call itself belong to this run.
    sent.Clear();
    const bool held = start.table == 0 && start.holdSeconds > 0;
    // Rounded up to whole frames: 0.5 s / 0.017 is 29.4, so the button is held for 30.
    uint32_t holdFrames = held ? uint32_t(std::ceil(start.holdSeconds / 0.017f)) : 0;
    const uint32_t taken =
        start.table == 0 ? f->StartSkillA(start.slot, held ? 1 : 0, 1, 0) : f->StartSkillB(start.slot);
    // A start that returns 0 still counts when it has put the fighter into the skill or its
    // charge.
    run.started = taken != 0 || InSkill(f);
    // Kept both to be called from the wrapper and to be put back at the end.
    const auto defaultControl = control;
    control = [&](CChara* c, uint8_t slot) {
        // Sent each frame while the flag is set: with two hold frames left the calls pass 1, 1 and
        // then 0.
        if (c == f && f->skillStateFlag) {
            // The pad: held, or let go on this frame.
            f->StartSkillA(start.slot, holdFrames > 0 ? 1 : 0, 0, 0);
            if (holdFrames > 0) --holdFrames;
        }
        // A guarding opponent raises its guard whenever its pad may (never while it is held).
        if (c != f && opponentKind == OPPONENT_GUARDING) {
            if (c->state == CHARA_GUARD)
                c->HoldGuard(0);
            else if (c->state != CHARA_HELD)
                c->StartGuard(nullptr, 0, 0);
        }
        defaultControl(c, slot);
    };
    const uint32_t frames = uint32_t(std::ceil(boundSeconds / 0.017f));
    const uint8_t index = f->GetFighterIndex();
    // Stays outside the lambda, so each call of take reads on from the last event and none is
    // recorded twice.
    size_t seen = 0;
    auto take = [&] {
        for (; seen < sent.Events().size(); ++seen) {
            const SentEvent& e = sent.Events()[seen];
            if (e.kind == SENT_SHOT_CREATE && e.fighter == index) {
                run.shots.push_back(e.codes[0]);
                run.shotTimes.push_back(run.seconds);
            }
            if (e.kind == SENT_EFFECT && e.fighter == index) run.effects.push_back(e.id);
        }
    };
    // Ends at the bound even if the skill never does: 1 s allows 59 frames.
    for (uint32_t k = 0; k < frames && InSkill(f); ++k) {
        Step(17);
        // Advanced before the events are read, so a shot made in the first frame is timed at
        // 0.017, not 0.
        run.seconds += 0.017f;
        take();
        if (stage && stage->quake > run.quake) run.quake = stage->quake;
        if (f->stageDarkness > run.darkness) run.darkness = f->stageDarkness;
        run.camera = run.camera || f->skillCamera.active;
        if (eachFrame) eachFrame();
    }
    // Picks up events the loop did not read, such as those of a start that left no skill to step,
    // or of the eachFrame callback.
    take();
    // The wrapper refers to locals of this call, so it must not stay installed after the return.
    control = defaultControl;
    run.ended = !InSkill(f);
    return run;
}

std::string SkillBattle::CleanEnd(CChara* f) {
    std::string out = Violations(f);
    auto add = [&out](const std::string& what) { out += out.empty() ? what : ", " + what; };
    for (uint8_t s = EFFECT_SLOT_SKILL_FIRST; s < EFFECT_SLOT_SKILL_FIRST + EFFECT_SLOT_SKILL_COUNT; ++s)
        if (!IsSlotEmpty(f, s)) add("effect slot " + std::to_string(s));
    if (HasLoopSound(f)) add("looped sound");
    if (f->stageDarkness != 0 || f->skillCamera.darkening != 0) add("darkness");
    if (f->skillCamera.active) add("skill camera");
    return out;
}

void SkillBattle::BeginBattle(uint32_t record, SkillOpponent against) {
    NewBattle();
    user = AddSkillUser(record);
    // Without a user no opponent is added.
    opponent = user ? AddOpponent(against) : nullptr;
    ASSERT_NE(user, nullptr) << "sample character " << record;
}

std::vector<SentEvent> SkillBattle::ShotsBy(const CChara* f) const {
    std::vector<SentEvent> out;
    for (const SentEvent& e : sent.Of(SENT_SHOT_CREATE))
        if (e.fighter == f->GetFighterIndex()) out.push_back(e);
    return out;
}

std::vector<SentEvent> SkillBattle::ShotsBy(const CChara* f, uint8_t type) const {
    std::vector<SentEvent> out;
    for (const SentEvent& e : ShotsBy(f))
        if (e.codes[0] == type) out.push_back(e);
    return out;
}

size_t SkillBattle::CountBy(const CChara* f, uint8_t kind, uint16_t id) const {
    size_t n = 0;
    for (const SentEvent& e : sent.Of(kind))
        n += e.fighter == f->GetFighterIndex() && e.id == id ? 1 : 0;
    return n;
}

size_t SkillBattle::CountOf(const std::vector<uint16_t>& ids, uint16_t id) {
    return size_t(std::count(ids.begin(), ids.end(), id));
}

void SkillBattle::PlaceAhead(CChara* f, CChara* t, float distance, bool facingAway) {
    // Only the flat forward direction of f is used, so its pitch does not lift or lower t.
    t->position = f->position + FlatForward(f) * distance;
    t->facing = f->facing;
    // Turned from f's own facing: at 90 degrees f looks at t, which gets 270 and looks back.
    if (!facingAway) t->facing.y += 180;
    t->UpdatePose();
    f->UpdatePose();
}

void SkillBattle::BreakHold(CChara* holder) {
    // The owner field of each points at the other while a hold lasts, so the holder leads to the
    // held fighter. With no hold nothing changes.
    CChara* held = holder->owner;
    if (!held) return;
    held->owner = nullptr;
    held->state = CHARA_FREE;
    holder->owner = nullptr;
}
