// Small fixtures of the shot tests: the shot list over the fighter kit, fighters of the kit
// character posed where a test puts them, shots made in one call, and listings of the live
// shots and effects.
#pragma once

#include "battle/shot_hits.h"
#include "battle/shot_list.h"
#include "tests/support/fighter_kit.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <vector>

struct CEffectInstance;

// The shot list and the kit's character; frames of 17 ms, the generator seeded with 1.
class ShotTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // A kit fighter in slot `slot` (bit 1 << slot) and team at the position, posed there.
    CChara* FighterAt(float x, float y, float z, uint8_t slot = 0, uint8_t team = 0);
    // A shot of the type at the position flying along dir (null: aimed at the target).
    static CShot* Make(uint8_t type, const CkldVector3& at, const CkldVector3* dir, float value = 0,
                       CChara* owner = nullptr, CChara* target = nullptr);
    static CShot* Make(uint8_t type, const CkldVector3& at, const CkldVector3& dir, float value = 0,
                       CChara* owner = nullptr, CChara* target = nullptr) {
        return Make(type, at, &dir, value, owner, target);
    }

    FighterKit kit;
    SendRecorder sent;
};

// Puts the fighter's hit spheres where its pose would: the body sphere (1) 4 units above its
// feet, the others stacked up its body a unit apart; last frame's centres the same.
void PoseFighter(CChara* f);
// The pass over every pair as it was walked before its broad phase, the yardstick of the
// pair pass: each shot against every shot after it in list order, the test's result bits
// telling the walk which of the two is gone.
void HitEveryShotPair(uint32_t destroy, ShotPairTest test);
// The live shots in list order.
std::vector<CShot*> LiveShots();
std::vector<CShot*> LiveShotsOfType(uint8_t type);
// The definition number an effect instance was spawned from, 0xFFFF when none.
uint16_t EffectNumberOf(const CEffectInstance* e);
// The live effects spawned from definition n.
uint32_t CountEffectsOf(uint16_t n);
CkldVector3 V(float x, float y, float z);
