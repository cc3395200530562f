// The marked splash picture and the reading of its screens.
#include "tests/support/splash_fixture.h"
#include "tests/support/game_process.h"
#include "tools/writers/image_writer.h"

namespace {
const char SplashEntry[] = "Texture\\Title\\Message_01.dds";
enum : uint32_t { PICTURE_COLOUR = 0xFF000040, LABEL_COLOUR = 0xFFFF0000, DOT_COLOUR = 0xFF00FF00 };

struct Area {
    int left, top, right, bottom;
    uint32_t colour;
};
// The four areas of the splash texture (texels).
const Area Areas[] = {{2, 0, 1020, 768, PICTURE_COLOUR},
                      {0, 769, 264, 833, LABEL_COLOUR},
                      {264, 769, 280, 833, DOT_COLOUR},
                      {0, 833, 384, 889, 0xFFFFFFFF}};

// Points of a 640 x 480 window: the middle of the picture, a point of the label's place that
// the dots never reach, and a point only the (wider) key prompt covers.
const int PictureX = 320, PictureY = 200, LabelX = 100, LabelY = 455, PromptX = 230, PromptY = 452;

int Red(uint32_t c) {
    return int(c >> 16 & 0xFF);
}
int Green(uint32_t c) {
    return int(c >> 8 & 0xFF);
}
int Blue(uint32_t c) {
    return int(c & 0xFF);
}
} // namespace

bool UseMarkedSplashPicture(const TempFolder& folder, std::string* reason) {
    std::vector<uint32_t> texels(1024 * 1024, 0xFF000000);
    for (const Area& a : Areas)
        for (int y = a.top; y < a.bottom; ++y)
            for (int x = a.left; x < a.right; ++x)
                texels[size_t(y) * 1024 + size_t(x)] = a.colour;
    ImageBytes dds = WriteDdsMasked(1024, 1024, texels, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000);
    std::string bytes(dds.begin(), dds.end());
    bool found = false;
    bool written = EditPack(folder.File("Data/GameData.gdp"), [&](std::vector<TestPackEntry>* entries) {
        for (TestPackEntry& e : *entries)
            if (e.name == SplashEntry) {
                e.data = bytes;
                found = true;
            }
    });
    if (!written || !found) *reason = "the GameData pack has no splash picture to replace";
    return written && found;
}

SplashView ReadSplashView(const XScreenshot& shot) {
    if (shot.width < 640 || shot.height < 480) return SPLASH_GONE;
    uint32_t picture = shot.At(PictureX, PictureY);
    if (Red(picture) > 16 || Green(picture) > 16 || Blue(picture) < 0x30 || Blue(picture) > 0x50)
        return SPLASH_GONE;
    uint32_t label = shot.At(LabelX, LabelY);
    if (Red(label) > 160 && Green(label) < 80) return SPLASH_LOADING;
    uint32_t prompt = shot.At(PromptX, PromptY);
    if (Red(prompt) > 48 && Green(prompt) > 48) return SPLASH_PROMPT;
    return SPLASH_PICTURE;
}
