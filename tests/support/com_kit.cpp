/*
 * Makes computer fighters predictable for tests: their random draws come from a script, their
 * personality from a fixed table, and two of them face each other at a chosen distance. ComRolls
 * installs the script for its own lifetime, while ComTest builds the pair and empties the skill
 * tables so that a test adds just the skills it needs.
 */
#include "tests/support/com_kit.h"
#include "battle/shot_list.h"

#include <cmath>

namespace {
// The random source is a plain function without context, so the script lives at file scope and
// only one ComRolls can be active at a time.
std::vector<int> Script;
size_t Next = 0;
size_t Past = 0;

int ScriptedRoll() {
    if (Next < Script.size()) return Script[Next++];
    ++Past;
    return 0;
}
} // namespace

ComRolls::ComRolls(std::vector<int> values) {
    Script = std::move(values);
    Next = 0;
    Past = 0;
    SetComRandSource(ScriptedRoll);
}

ComRolls::~ComRolls() {
    SetComRandSource(nullptr);
    Script.clear();
}

// Counts every draw, scripted or not: three draws on a script of two values give 3 here and 1 in
// Overrun.
size_t ComRolls::Used() const {
    return Next + Past;
}

size_t ComRolls::Overrun() const {
    return Past;
}

void SetPersonality(CComChara* f, ComPersonality p) {
    struct Values {
        uint8_t keep, variant;
        float distance, alert, high, low, health;
    };
    static const Values kValues[] = {{1, 1, 160, 100, 80, 50, 0.4f},
                                     {1, 0, 150, 80, 45, 25, 0.1f},
                                     {0, 0, 10, 40, 50, 30, 1.0f},
                                     {0, 1, 10, 60, 60, 35, 0.4f},
                                     {1, 1, 150, 100, 80, 50, 0.7f}};
    // The enumerator's value picks the row, so the table must keep the order of ComPersonality.
    const Values& v = kValues[int(p)];
    f->keepDistance = v.keep;
    f->variant = v.variant;
    f->preferredDistance = v.distance;
    f->shotAlertDistance = v.alert;
    f->mpHigh = v.high;
    f->mpLow = v.low;
    f->healthWeight = v.health;
    f->distanceWeight = 1.0f;
}

void ComTest::SetUp() {
    ASSERT_EQ(InitShots(), 1);
    ASSERT_TRUE(kit.Load(FighterKit::Chara()));
    me = kit.ComFighter(1, 0);
    foe = kit.ComFighter(2, 1);
    me->InitLevel(4, 0, 5, 1, 1, 0, 0, 0);
    foe->InitLevel(4, 0, 5, 1, 1, 0, 0, 0);
    SetPersonality(me, ComPersonality::P3);
    ClearSkills();
    me->action = COM_IDLE;
    Place(30);
}

void ComTest::TearDown() {
    ReleaseShots();
}

// The foe stands on the -z side, where yaw 0 looks, so 180 turns it toward me and 0 shows its
// back. The target search runs after the move so that its results match the new positions.
void ComTest::Place(float distance, bool foeTurnedAway) {
    me->position = CkldVector3();
    me->facing = CkldVector3();
    foe->position = CkldVector3::Make(0, 0, -distance);
    foe->facing = CkldVector3::Make(0, foeTurnedAway ? 0.0f : 180.0f, 0);
    me->target = foe;
    CChara* others[1] = {foe};
    me->FindNearTarget(others, 1);
}

void ComTest::SetFoeTargetsMe(bool closed) {
    foe->target = closed ? me : nullptr;
}

void ComTest::GiveSkill(uint8_t slot, uint8_t startKind, uint8_t useKind, float range) {
    tag_KLDSKILLSLOT& e = me->skillTableA[slot];
    // Each slot gets its own routine number, such as 32 for slot 2, so a test can tell which skill
    // was chosen.
    e.routineId = uint8_t(30 + slot);
    e.startKind = startKind;
    e.skillKind = useKind;
    e.comRange = range;
    me->skillGauges[slot] = 1.0f;
}

void ComTest::ClearSkills() {
    for (tag_KLDSKILLSLOT& e : me->skillTableA)
        e = tag_KLDSKILLSLOT{255, 0, 0, 0, 0, 0};
    for (tag_KLDSKILLSLOT& e : me->skillTableB)
        e = tag_KLDSKILLSLOT{255, 0, 0, 0, 0, 0};
}
