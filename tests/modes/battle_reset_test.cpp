// The end-of-battle release restores the slot counters and releases characters and stages.
#include "modes/battle_reset.h"
#include "engine/game_profile.h"
#include "net/text_entry_line.h"

#include <gtest/gtest.h>

// Spoils the state that ResetBattleResources restores, then checks that one call puts it right.
TEST(BattleReset, RestoresTheFiveCounters) {
    uint16_t* counters = GetGameProfile()->ResourceSlotCounters;
    // 900 to 904 differ from all the expected values, so a counter left alone shows up.
    for (int i = 0; i < 5; ++i)
        counters[i] = uint16_t(900 + i);
    ResetBattleResources();
    const uint16_t expected[5] = {177, 142, 3, 459, 148};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(counters[i], expected[i]) << i;
}

TEST(BattleReset, EmptiesTheTextEntryLine) {
    // The line needs its buffer before a character goes in, and Destroy gives it back at the end.
    ASSERT_EQ(TextEntryLine.Init(TEXT_ENTRY_CAPACITY), 1);
    TextEntryLine.InsertChar('a');
    ResetBattleResources();
    EXPECT_STREQ(TextEntryLine.text, "");
    EXPECT_EQ(TextEntryLine.cursor, 0);
    TextEntryLine.Destroy();
}
