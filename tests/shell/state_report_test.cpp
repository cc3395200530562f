// The state report the windowed tests follow, over the title menu run in-process: a line for
// each state, an input line only once a whole frame of a state has read the keys, and the keys
// each poll finds down.
#include "shell/state_report.h"
#include "engine/input/input.h"
#include "shell/scene_switch.h"
#include "shell/title_scene.h"
#include "tests/support/temp_folder.h"
#include "tests/support/title_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {
class StateReportTest : public TitleTest {
  protected:
    void SetUp() override {
        TitleTest::SetUp();
        path = folder.File("report.txt");
        setenv("QZV_STATE_REPORT", path.c_str(), 1);
        ASSERT_EQ(StartStateReport(), 1);
        SceneMode = SCENE_TITLE;
    }
    void TearDown() override {
        StopStateReport();
        unsetenv("QZV_STATE_REPORT");
        TitleTest::TearDown();
    }
    // One update as the frame loop runs it.
    static void Reported(std::initializer_list<uint8_t> keys = {}) {
        BeginReportedUpdate();
        Frame(keys);
        EndReportedUpdate();
    }
    std::vector<std::string> Lines() const {
        std::vector<std::string> lines;
        std::ifstream in(path);
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

    TempFolder folder;
    std::string path;
};

TEST_F(StateReportTest, EachStateOnceItsInputAfterAWholeFrameThatReadItAndEveryChangeOfTheKeys) {
    StartAtMenu(0);
    const std::string menu = "scene=title sub=menu step=2 ", still = " ring=0", turning = " ring=2";
    // The first frame gives the state; the next, which reads the keys in it, its input line;
    // the frames after add nothing.
    for (int k = 0; k < 3; ++k)
        Reported();
    // Left turns the ring: its frame read the keys but ended in another state, and no keys are
    // read while it turns; the entry before then reads them again.
    Reported({DIK_LEFT});
    for (int k = 0; k < 60; ++k)
        Reported();
    const std::vector<std::string> want = {
        "state " + menu + "cursor=0" + still,
        "input " + menu + "cursor=0" + still,
        "keys cb",
        "state " + menu + "cursor=0" + turning,
        "keys",
        "state " + menu + "cursor=5" + still,
        "input " + menu + "cursor=5" + still,
    };
    EXPECT_EQ(Lines(), want);
}

TEST(StateReportOff, WithoutTheSettingNothingIsWrittenAndTheInputIsNotWatched) {
    unsetenv("QZV_STATE_REPORT");
    EXPECT_EQ(StartStateReport(), 0);
    EXPECT_EQ(InputWatch.read, nullptr);
    EXPECT_EQ(InputWatch.keysChanged, nullptr);
    BeginReportedUpdate();
    EndReportedUpdate();
    ReportSplashPhase("prompt", true);
    StopStateReport();
}
} // namespace
