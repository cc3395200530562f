// Any text read as a story script, with any text as every event file it names: the reading
// ends, and a script it accepts can be played (every stage with 1 to 32 fighters on teams 0
// to 3, every stage closed by its end in the event list).
#include "engine/game_profile.h"
#include "engine/token_reader.h"
#include "modes/story_script.h"
#include "modes/story_syntax.h"
#include "platform/sys/sys.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {
const uint8_t* eventBytes = nullptr;
size_t eventSize = 0;

// Every name but those beginning "Gone" is in the pack and holds the event file.
uint8_t* ReadEntry(const char* name, uint32_t* size, bool* found) {
    *found = strncmp(name, "Gone", 4) != 0;
    *size = *found ? uint32_t(eventSize) : 0;
    if (!*found || eventSize == 0) return nullptr;
    uint8_t* bytes = static_cast<uint8_t*>(malloc(eventSize));
    memcpy(bytes, eventBytes, eventSize);
    return bytes;
}
bool LoadPicture(const char*, uint16_t) {
    return true;
}
bool LoadMusic(const char*) {
    return true;
}
void Release() {}

void Check(bool ok) {
    if (!ok) __builtin_trap();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const uint8_t* split = static_cast<const uint8_t*>(memchr(data, 0xFF, size));
    const size_t scriptSize = split ? size_t(split - data) : size;
    eventBytes = split ? split + 1 : nullptr;
    eventSize = split ? size - scriptSize - 1 : 0;
    StoryScriptLoads = {ReadEntry, LoadPicture, LoadMusic, Release};
    GetGameProfile()->CharaCount = 20;
    GetGameProfile()->StageCount = 12;
    SysSrand(7);

    CTokenReader r;
    static CStoryScript script;
    if (r.LoadMemory(data, uint32_t(scriptSize)) && ReadStoryScript(&r, &script) == 1) {
        Check(script.stageCount >= 1 && script.stageCount <= STORY_STAGE_MAX);
        for (uint32_t s = 0; s < script.stageCount; ++s) {
            const CStoryStage& stage = script.stages[s];
            Check(stage.fighterCount >= 1 && stage.fighterCount <= BATTLE_ENTRY_MAX);
            Check(stage.fieldCount <= stage.fighterCount && stage.activeAtStart <= stage.fighterCount);
            Check(stage.targetFighter < stage.fighterCount);
            for (uint32_t i = 0; i < stage.fighterCount; ++i)
                Check(stage.entries[i].team < STORY_TEAM_COUNT && stage.entries[i].charaId < 20);
        }
        uint32_t ends = 0;
        for (uint32_t i = 0; i < script.events.count; ++i)
            ends += script.events.events[i].operation == STORY_NEXT_STAGE;
        Check(ends >= script.stageCount);
        Check(script.events.events[script.events.count - 1].operation == STORY_NEXT_STAGE);
    }
    StoryReleaseScript(&script);
    return 0;
}
