// Movie files of any bytes opened as the player opens them, then played a little on the mixer
// and the millisecond clock, stopped, played again and closed.
#include "platform/audio/audio.h"
#include "platform/formats/movie.h"
#include "platform/sys/sys.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

extern "C" {
#include <libavutil/log.h>
}

namespace {
std::string Folder, Path;
uint32_t Now = 1000;
uint32_t Clock() {
    return Now;
}

// A step of play: the millisecond clock moves on by ms and the soundtrack by 10 ms (mixing
// costs the most), then the frame due is taken.
void Step(MoviePlayer* m, std::vector<uint8_t>& frame, uint32_t ms) {
    Now += ms;
    std::vector<int16_t> mix(441 * 2);
    AudioMix(mix.data(), 441);
    MovieGetFrame(m, frame.data(), uint32_t(frame.size()));
    MovieGetPosition(m);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    av_log_set_level(AV_LOG_QUIET); // damaged streams make the decoders talk on every frame
    AudioSetManualMixing(1);
    SysSetClockSource(Clock);
    char folder[] = "/tmp/qzv_movie_fuzz_XXXXXX";
    if (!mkdtemp(folder)) std::abort();
    Folder = folder;
    Path = Folder + "/movie.mpg";
    std::atexit([] {
        unlink(Path.c_str());
        rmdir(Folder.c_str());
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FILE* f = std::fopen(Path.c_str(), "wb");
    if (!f) std::abort();
    const bool written = std::fwrite(data, 1, size, f) == size;
    if (std::fclose(f) != 0 || !written) std::abort();
    MoviePlayer* m = MovieOpen(Path.c_str());
    if (!m) return 0;
    std::vector<uint8_t> frame(MovieGetFrameBytes(m));
    MovieSetVolume(m, -600);
    MoviePlay(m);
    for (uint32_t ms : {40u, 40u, 200u})
        Step(m, frame, ms);
    MovieStop(m);
    MovieGetFrame(m, frame.data(), uint32_t(frame.size()));
    MoviePlay(m);
    Step(m, frame, 2000);
    MovieClose(m);
    return 0;
}
