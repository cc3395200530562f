// Remote weapons on the pad: waiting attack objects launched by the skill modifier with the
// melee or shot button (one on a single press, all from it on a quick second press), and the
// stationed bits sent at the target.
#include "battle/shot_list.h"
#include "fighter/player_chara.h"
#include "tests/support/pad_fixture.h"

#include <gtest/gtest.h>

namespace {
class PadTriggers : public PadFixture {
  protected:
    // A waiting shot of the type in the player's slot.
    CShot* Wait(uint32_t slot, uint8_t type) {
        CShot* s = CreateShot(&player->position, nullptr, 1, type, player, opponent, 0xFFFF);
        player->shots[slot] = s;
        return s;
    }
    // The serials launched since the recorder was last cleared.
    std::vector<uint16_t> Launched() const {
        std::vector<uint16_t> out;
        for (const SentEvent& e : sent.Of(SENT_SHOT_LAUNCH))
            out.push_back(e.id);
        return out;
    }
    // A press of the modifier with a button, through the pad's polls only.
    void Press(uint8_t button) {
        InputInjectKey(PAD_KEY_SKILL, true);
        InputInjectKey(button, true);
        UpdateInput();
    }
    void Up(uint8_t button) {
        InputInjectKey(button, false);
        UpdateInput();
    }
};
} // namespace

TEST_F(PadTriggers, SinglePressLaunchesOneQuickSecondPressAll) {
    CShot* a = Wait(2, 14);
    CShot* b = Wait(5, 14);
    ASSERT_TRUE(a && b);
    sent.Clear();
    Press(PAD_KEY_MELEE);
    EXPECT_EQ(player->ReadTriggerCommands(pad), 1u);
    EXPECT_EQ(Launched(), std::vector<uint16_t>{a->GetSerial()});
    EXPECT_EQ(player->shots[2], nullptr);
    EXPECT_EQ(player->shots[5], b);
    Up(PAD_KEY_MELEE);
    CShot* c = Wait(7, 14);
    sent.Clear();
    Press(PAD_KEY_MELEE); // within 0.17 s of the first press
    EXPECT_EQ(player->ReadTriggerCommands(pad), 1u);
    EXPECT_EQ(Launched(), (std::vector<uint16_t>{b->GetSerial(), c->GetSerial()}));
    EXPECT_EQ(player->shots[5], nullptr);
    EXPECT_EQ(player->shots[7], nullptr);
}

TEST_F(PadTriggers, EachTypeOnItsButtons) {
    const struct {
        const char* name;
        uint8_t type, button, state;
        uint32_t triggered;
        bool slotKept;
    } rows[] = {
        {"type 54 (which ends itself)", 54, PAD_KEY_MELEE, CHARA_FREE, 1, false},
        {"type 115 on the shot button, kept while it answers 0", 115, PAD_KEY_SHOT, CHARA_FREE, 1, true},
        {"not on the melee button", 115, PAD_KEY_MELEE, CHARA_FREE, 0, true},
        {"type 14 not on the shot button", 14, PAD_KEY_SHOT, CHARA_FREE, 0, true},
        {"type 14 not in hit stun", 14, PAD_KEY_MELEE, CHARA_HIT_STUN, 0, true},
        {"type 54 in hit stun too", 54, PAD_KEY_MELEE, CHARA_HIT_STUN, 1, false},
        {"any other type waits", 3, PAD_KEY_MELEE, CHARA_FREE, 0, true},
    };
    for (const auto& row : rows) {
        Restart();
        Release(20);
        CShot* s = Wait(0, row.type);
        ASSERT_NE(s, nullptr) << row.name;
        player->state = row.state;
        sent.Clear();
        Press(row.button);
        EXPECT_EQ(player->ReadTriggerCommands(pad), row.triggered) << row.name;
        EXPECT_EQ(Launched().size(), row.triggered) << row.name;
        if (row.slotKept) {
            EXPECT_EQ(player->shots[0], s) << row.name;
        }
        player->shots[0] = nullptr;
    }
    EXPECT_EQ(player->ReadTriggerCommands(nullptr), 0u) << "no input record";
}

TEST_F(PadTriggers, StationedBitsGoToTheTarget) {
    ASSERT_GE(player->bitCount, 2);
    player->target = opponent;
    for (uint8_t i = 0; i < player->bitCount; ++i)
        player->bits[i].type = 4;
    sent.Clear();
    Press(PAD_KEY_MELEE);
    EXPECT_EQ(player->ReadTriggerCommands(pad), 1u);
    EXPECT_EQ(player->bits[0].type, 9) << "the first stationed bit only";
    EXPECT_EQ(player->bits[1].type, 4);
    Up(PAD_KEY_MELEE);
    Press(PAD_KEY_MELEE);
    EXPECT_EQ(player->ReadTriggerCommands(pad), 1u);
    EXPECT_EQ(player->bits[1].type, 9) << "a quick second press sends the rest";
    // Without a target, nothing is sent.
    player->bits[0].type = player->bits[1].type = 4;
    player->target = nullptr;
    Up(PAD_KEY_MELEE);
    Release(20);
    Press(PAD_KEY_MELEE);
    EXPECT_EQ(player->ReadTriggerCommands(pad), 0u);
    EXPECT_EQ(player->bits[0].type, 4);
}
