// Small fixtures of the computer opponent's tests: scripted random draws, and a computer
// fighter of the fighter kit facing an opponent, with the set-ups its decisions read.
#pragma once

#include "battle/com_chara.h"
#include "tests/support/fighter_kit.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <vector>

// While it lives, the computer's draws take these values in order (each used as the raw
// value, so a value below the modulus is that roll); draws past the end take 0 and count as
// overrun.
class ComRolls {
  public:
    explicit ComRolls(std::vector<int> values);
    ~ComRolls();
    ComRolls(const ComRolls&) = delete;
    ComRolls& operator=(const ComRolls&) = delete;
    size_t Used() const;
    size_t Overrun() const;
};

// Personality values by name, as ChoosePersonality sets them.
enum class ComPersonality { P1, P2, P3, P4, P5 };
void SetPersonality(CComChara* f, ComPersonality p);

// The kit's character as a computer of level 4 and personality P3 at the origin facing -z, an
// opponent (another computer, level 4) straight ahead, every skill slot empty, the shot list
// up, the computer idle.
class ComTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // The opponent straight ahead of the computer (which faces -z from the origin) at the
    // distance, facing it (or turned away), with the computer's target and near target set.
    void Place(float distance, bool foeTurnedAway = false);
    // The opponent targets the computer (a closed target) or nobody (open).
    void SetFoeTargetsMe(bool closed);
    // A ready table-A skill in the slot: its routine, start kind and use kind, the gauge full.
    void GiveSkill(uint8_t slot, uint8_t startKind, uint8_t useKind, float range = 1000);
    // Every skill slot of both tables empty.
    void ClearSkills();

    FighterKit kit;
    CComChara* me = nullptr;
    CComChara* foe = nullptr;
};
