#include "platform/audio/audio.h"
#include "platform/formats/movie.h"
#include "tests/support/temp_folder.h"
#include "tools/writers/movie_writer.h"

#include <gtest/gtest.h>
#include <vector>

namespace {
class MovieTest : public ::testing::Test {
  protected:
    void SetUp() override { AudioSetManualMixing(1); }
    void MixSeconds(double seconds) {
        std::vector<int16_t> out(size_t(seconds * 44100) * 2);
        AudioMix(out.data(), uint32_t(out.size() / 2));
    }
    TempFolder temp;
};

// One damaged header byte turns a frame of the stereo soundtrack into a mono one: the movie
// still opens, its soundtrack is still the clock and the position reaches the stop time.
TEST_F(MovieTest, SoundtrackFramesThatChangeTheirChannelsStillPlay) {
    const std::string clean = temp.File("clean.mpg");
    ASSERT_TRUE(WriteTestMovie(clean, 64, 48, 25, true));
    std::string bytes;
    ASSERT_TRUE(ReadFileBytes(clean, &bytes));
    for (int frame : {0, 1, 10, 30}) {
        std::vector<uint8_t> movie(bytes.begin(), bytes.end());
        ASSERT_TRUE(SetSoundFrameMono(&movie, frame)) << frame;
        const std::string path = temp.File("damaged" + std::to_string(frame) + ".mpg");
        ASSERT_TRUE(WriteFileBytes(path, movie));
        MoviePlayer* m = MovieOpen(path.c_str());
        ASSERT_NE(m, nullptr) << frame;
        EXPECT_NEAR(MovieGetStopTime(m), 1.0, 0.1) << frame;
        ASSERT_TRUE(MoviePlay(m));
        MixSeconds(0.5);
        EXPECT_NEAR(MovieGetPosition(m), 0.5, 0.01) << frame;
        MixSeconds(1.0);
        EXPECT_EQ(MovieGetPosition(m), MovieGetStopTime(m)) << frame;
        std::vector<uint8_t> picture(MovieGetFrameBytes(m));
        EXPECT_TRUE(MovieGetFrame(m, picture.data(), uint32_t(picture.size()))) << frame;
        MovieClose(m);
    }
    std::vector<uint8_t> movie(bytes.begin(), bytes.end());
    EXPECT_FALSE(SetSoundFrameMono(&movie, 1000)); // the soundtrack has fewer frames
}
// Frames whose rows are no multiple of the scaler's blocks (38 x 3 bytes) are copied whole and
// right, rows packed: the scaler writes past the end of such rows, into padding of the
// player's own.
TEST_F(MovieTest, FramesOfAnyWidthComeOutWhole) {
    for (int width : {38, 50, 64}) {
        const std::string path = temp.File("w" + std::to_string(width) + ".mpg");
        ASSERT_TRUE(WriteTestMovie(path, width, 32, 3, false));
        MoviePlayer* m = MovieOpen(path.c_str());
        ASSERT_NE(m, nullptr) << width;
        ASSERT_EQ(MovieGetFrameBytes(m), uint32_t(width * 32 * 3));
        std::vector<uint8_t> frame(MovieGetFrameBytes(m) + 1, 0x77);
        ASSERT_TRUE(MoviePlay(m));
        ASSERT_TRUE(MovieGetFrame(m, frame.data(), MovieGetFrameBytes(m))) << width;
        auto pixel = [&](int x, int y) { return &frame[(size_t(y) * width + x) * 3]; };
        for (int x : {0, width / 2, width - 1}) // blue, green, red
            EXPECT_GT(pixel(x, 2)[2], 200) << width << " red above at " << x;
        EXPECT_GT(pixel(width - 1, 20)[0], 200) << width << " blue below";
        EXPECT_GT(pixel(width - 1, 31)[0], 200) << width << " blue in the last pixel";
        EXPECT_EQ(frame.back(), 0x77) << width; // nothing past the frame
        MovieClose(m);
    }
}
} // namespace
