// The release every mode's battle ends with, on a battle of the sample data: the fighters, the
// sound listeners that point at them, the stage and the battle words go, as each mode asks.
#include "battle/shot_list.h"
#include "battle/stage_file.h"
#include "engine/sound/sound.h"
#include "engine/sound/sound_internal.h"
#include "fighter/chara.h"
#include "modes/battle_flow.h"
#include "modes/battle_release.h"
#include "tests/support/battle_fixture.h"

#include <gtest/gtest.h>

namespace {
class BattleRelease : public BattleFixture {
  protected:
    // A loaded sound of the catalogue, playing; SOUND_NOT_FOUND when none plays.
    static uint16_t PlayASound() {
        for (uint16_t id = 0; id < GetSoundCount(); ++id) {
            CSoundRecord* r = GetSoundRecord(id);
            if (!r || r->copyCount == 0) continue;
            PlaySound(id, 0, 0, 1);
            if (IsSoundPlaying(id, 0)) return id;
        }
        return SOUND_NOT_FOUND;
    }
};

TEST_F(BattleRelease, EndsFightersListenersStageAndWordsAsTheModeAsks) {
    struct Case {
        bool stopSounds;
        bool releaseStage;
        bool withFlow;
    };
    const Case cases[] = {
        {true, true, true},  // versus, survival, mission and story at their end
        {true, false, true}, // a retry that keeps the stage (mission, story)
        {false, true, true}, // story: the next stage with its music playing on
        {true, true, false}, // the network battle keeps its own words
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "stop " << c.stopSounds << " release " << c.releaseStage << " flow " << c.withFlow);
        ASSERT_TRUE(UseStage(0));
        ASSERT_NE(AddFighter(0, 0, 0), nullptr);
        ASSERT_NE(AddFighter(1, 1, 1), nullptr);
        StepFrames(5, 17);
        // The load points listeners at fighters (versus at both pads' fighters).
        SetSoundListener(fighters[0]->GetPosition(), 0);
        SetSoundListener(fighters[1]->GetPosition(), 1);
        const uint16_t sound = PlayASound();
        ASSERT_NE(sound, SOUND_NOT_FOUND);
        CModeFlow flow{};
        flow.CurrentStage = stage;
        flow.MenuOpen = flow.Cursor = flow.Column = flow.Editing = flow.SubMenuDecided = flow.PhaseTimer = 1;
        flow.SubState = flow.OverlayAlpha = 1;
        flow.TimeLeft = 60;
        CStage* battleStage = stage;
        CStage* held = stage;

        CBattleRelease r{fighters, kMaxFighters, &held, c.withFlow ? &flow : nullptr};
        r.stopSounds = c.stopSounds;
        r.releaseStage = c.releaseStage;
        ReleaseBattle(r);

        for (CChara* f : fighters)
            EXPECT_EQ(f, nullptr);
        for (const CkldVector3* l : Sound.listeners)
            EXPECT_EQ(l, nullptr);
        EXPECT_EQ(held, nullptr);
        EXPECT_EQ(GetBattleStage(), nullptr);
        EXPECT_EQ(battleStage->loaded != 0, !c.releaseStage);
        EXPECT_EQ(CountLiveShots(), 0u);
        EXPECT_EQ(IsSoundPlaying(sound, 0) != 0, !c.stopSounds);
        const uint32_t words = flow.MenuOpen | flow.Cursor | flow.Column | flow.Editing |
                               flow.SubMenuDecided | flow.PhaseTimer | flow.SubState | flow.OverlayAlpha;
        EXPECT_EQ(words == 0 && flow.TimeLeft == 0, c.withFlow);
        StopSoundAll(sound);
        count = 0;
        EndBattle();
    }
}
} // namespace
