#include "engine/movie/movie_player.h"
#include "platform/audio/audio.h"
#include "platform/sys/sys.h"
#include "tests/support/sound_harness.h"
#include "tests/support/temp_folder.h"
#include "tools/writers/movie_writer.h"
#include "tools/writers/wave_writer.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {
uint32_t FakeNow = 0;
uint32_t FakeClock() {
    return FakeNow;
}

class MoviePlayerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        folder = temp.Path();
        ASSERT_FALSE(folder.empty());
        AudioSetManualMixing(1);
        SysSetClockSource(FakeClock);
        FakeNow = 1000;
        InitMoviePlayer(nullptr, 1);
    }
    void TearDown() override {
        ShutdownMoviePlayer();
        SysSetClockSource(nullptr);
    }
    TempFolder temp;
    std::string folder;
};

// The frame number that the writer marked into a frame.
int FrameNumber(const uint8_t* frame, int width, int height) {
    const uint8_t* p = frame + (size_t(height - 8) * width + 8) * 3;
    return int(std::lround((p[1] / 255.0 * 219.0) / 8.0));
}

// Blue, green, red of a pixel of the frame.
struct Bgr {
    int b, g, r;
};
Bgr Pixel(const uint8_t* frame, int width, int x, int y) {
    const uint8_t* p = frame + (size_t(y) * width + x) * 3;
    return {p[0], p[1], p[2]};
}

TEST_F(MoviePlayerTest, FramesRightWayUpAndThePositionReachesTheStopTime) {
    const std::string path = folder + "Op.mpg";
    ASSERT_TRUE(WriteTestMovie(path, 80, 48, 25, false)); // one second
    ASSERT_TRUE(OpenMovie(path.c_str(), 3));
    EXPECT_NE(GetMoviePlayer(3), nullptr);
    EXPECT_EQ(GetMoviePlayer(4), nullptr);
    CMoviePlayer* p = GetMoviePlayer(3);
    EXPECT_STREQ(p->name, path.c_str());
    EXPECT_EQ(p->GetFrame(), nullptr); // before play there is no frame buffer
    EXPECT_EQ(StopMovie(3), 1);        // not playing: nothing to do
    ASSERT_TRUE(PlayMovie(3));
    EXPECT_EQ(p->GetWidth(), 80);
    EXPECT_EQ(p->GetHeight(), 48);
    EXPECT_EQ(p->frameSize, 80u * 48 * 3);
    const uint8_t* frame = p->GetFrame();
    ASSERT_NE(frame, nullptr);
    const Bgr top = Pixel(frame, 80, 40, 2), bottom = Pixel(frame, 80, 40, 45);
    EXPECT_GT(top.r, 200);
    EXPECT_LT(top.b, 60);
    EXPECT_GT(bottom.b, 200);
    EXPECT_LT(bottom.r, 60);

    const double stop = p->GetStopTime();
    EXPECT_NEAR(stop, 1.0, 0.1);
    EXPECT_EQ(FrameNumber(frame, 80, 48), 0);
    FakeNow += 500;
    EXPECT_NEAR(p->GetCurrentPosition(), 0.5, 1e-9);
    ASSERT_NE(p->GetFrame(), nullptr);
    EXPECT_EQ(FrameNumber(p->frameBuffer, 80, 48), 12); // 0.48 s is frame 12, 0.52 s frame 13
    FakeNow += 5000;
    EXPECT_EQ(p->GetCurrentPosition(), stop); // exactly: the title scene compares them
    EXPECT_NE(p->GetFrame(), nullptr);        // the last frame stays

    // Stopped: rewound and paused at 0; played again from the start.
    EXPECT_EQ(StopMovie(3), 1);
    EXPECT_EQ(p->GetFrame(), nullptr);
    EXPECT_EQ(p->GetCurrentPosition(), 0.0);
    ASSERT_TRUE(PlayMovie(3));
    EXPECT_EQ(p->GetCurrentPosition(), 0.0);
    ASSERT_NE(p->GetFrame(), nullptr);
    EXPECT_EQ(FrameNumber(p->frameBuffer, 80, 48), 0);
    EXPECT_TRUE(PlayMovie(3)); // a second play keeps one frame buffer
}

TEST_F(MoviePlayerTest, SoundtrackIsTheClock) {
    const std::string path = folder + "s.mpg";
    ASSERT_TRUE(WriteTestMovie(path, 64, 48, 25, true));
    ASSERT_TRUE(OpenMovie(path.c_str(), 0));
    CMoviePlayer* p = GetMoviePlayer(0);
    ASSERT_TRUE(PlayMovie(0));
    EXPECT_TRUE(SetMovieVolume(-2000, 0));
    EXPECT_FALSE(SetMovieVolume(-20000, 0));
    FakeNow += 10000; // the millisecond clock does not move the movie while its sound plays
    EXPECT_LT(p->GetCurrentPosition(), 0.01);
    const auto out = MixFrames(22050);
    int peak = 0;
    for (int16_t s : out)
        peak = std::max(peak, std::abs(int(s)));
    EXPECT_GT(peak, 300); // the tone at a tenth
    EXPECT_LT(peak, 1200);
    EXPECT_NEAR(p->GetCurrentPosition(), 0.5, 0.01);
    MixFrames(44100 * 2);
    EXPECT_EQ(p->GetCurrentPosition(), p->GetStopTime());
}

TEST_F(MoviePlayerTest, FilesThatDoNotPlayFailToOpen) {
    const std::string noise = folder + "noise.mpg";
    std::vector<uint8_t> junk(5000);
    for (size_t i = 0; i < junk.size(); ++i)
        junk[i] = uint8_t(i * 7919 >> 3);
    ASSERT_TRUE(WriteFileBytes(noise, junk));
    const std::string sound = folder + "sound.wav";
    WaveSpec s;
    s.data.assign(4000, 0);
    ASSERT_TRUE(WriteFileBytes(sound, WriteWave(s)));
    for (const std::string& path : {folder + "none.mpg", noise, sound}) {
        EXPECT_FALSE(OpenMovie(path.c_str(), 1)) << path;
        ASSERT_NE(GetMoviePlayer(1), nullptr);
        EXPECT_FALSE(PlayMovie(1));
        EXPECT_EQ(GetMoviePlayer(1)->GetFrame(), nullptr);
        EXPECT_FALSE(SetMovieVolume(0, 1));
    }
    EXPECT_FALSE(PlayMovie(7)); // beyond the table
}
} // namespace
