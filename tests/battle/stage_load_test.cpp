// Stage loads: the range check, the stage's pack and the slot counters handed on.
#include "battle/stage_load.h"
#include "engine/data_packs.h"
#include "engine/game_profile.h"
#include "shell/index_files.h"
#include "tests/support/temp_folder.h"
#include "tools/writers/index_writer.h"

#include <gtest/gtest.h>

namespace {
struct Call {
    CStage* stage;
    CPackFile* pack;
    uint16_t* counters[3];
};
Call Last;
int Result = 1;
// Takes the place of the real stage loader: it notes its arguments and moves the texture counter
// by one, so the counter's value shows how many times it ran.
int RecordLoad(CStage* stage, CPackFile* pack, uint16_t* texture, uint16_t* mesh, uint16_t* effect,
               uint32_t) {
    Last = Call{stage, pack, {texture, mesh, effect}};
    ++*texture;
    return Result;
}
} // namespace

TEST(StageLoad, PassesPackAndCountersAndChecksRange) {
    TempFolder dir(true);
    std::vector<std::string> names;
    // Twelve stages make 11 the last valid number and 12 the first one out of range.
    for (int i = 0; i < 12; ++i) {
        std::string file = "Stage/s" + std::to_string(i) + ".stg";
        ASSERT_TRUE(WriteFileBytes(dir.File(file), MakeStageFile("Stage\\s" + std::to_string(i) + ".x")));
        names.push_back("Stage\\s" + std::to_string(i) + ".stg");
    }
    ASSERT_TRUE(WriteFileBytes(dir.File("Data/StageUnity.dat"), MakeStageUnity(names)));
    ASSERT_EQ(LoadStageUnity(), 1);
    uint16_t* counters = GetGameProfile()->ResourceSlotCounters;
    counters[0] = 177;

    // No stage loader yet: every load fails.
    LoadStageResources = nullptr;
    EXPECT_EQ(LoadStage(0), 0);

    LoadStageResources = RecordLoad;
    // Each row pairs a stage number with the pack it must be loaded from. Packs do not simply rise
    // with the number: 4 and 11 share one, while 7 between them uses another.
    const struct {
        uint32_t stage;
        int pack;
    } rows[] = {{0, PACK_STAGEDATA}, {4, PACK_EXDATA01}, {7, PACK_EXDATA02}, {11, PACK_EXDATA01}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.stage);
        // Cleared for each row, so a load that never reached the loader cannot pass on the
        // previous row's arguments.
        Last = Call{};
        EXPECT_EQ(LoadStage(r.stage), 1);
        EXPECT_EQ(Last.stage, GetStage(r.stage));
        EXPECT_EQ(Last.pack, &GetPackFiles()[r.pack]);
        EXPECT_EQ(Last.counters[0], &counters[0]);
        EXPECT_EQ(Last.counters[1], &counters[1]);
        // The effect counter is entry 3 of the profile's array, not entry 2.
        EXPECT_EQ(Last.counters[2], &counters[3]);
    }
    // 177 plus the four rows; the attempt made without a loader added nothing.
    EXPECT_EQ(counters[0], 181);
    Result = 0;
    // The loader's failure is passed on, but its counter step stays, which gives the 182 expected
    // below.
    EXPECT_EQ(LoadStage(0), 0);
    Result = 1;
    // Past the stage count: nothing is loaded and no counter moves.
    Last = Call{};
    EXPECT_EQ(LoadStage(12), 0);
    EXPECT_EQ(Last.stage, nullptr);
    EXPECT_EQ(counters[0], 182);
    // The loader pointer is global, so it is cleared to keep the recorder out of later tests.
    LoadStageResources = nullptr;
    ReleaseIndexFiles();
}
