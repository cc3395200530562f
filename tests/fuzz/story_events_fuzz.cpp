// Any text read as a stage's event file: the reading ends, every record is whole, and the
// closed list ends every stage.
#include "engine/token_reader.h"
#include "modes/story_events.h"
#include "modes/story_syntax.h"

#include <cstddef>
#include <cstdint>

namespace {
void Check(bool ok) {
    if (!ok) __builtin_trap();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    // Gives 1 to 7 stages: a first byte of 9 makes 1 + 9 % 7 = 3.
    const uint32_t stages = 1 + data[0] % 7;
    CTokenReader r;
    CStoryEventList list{};
    // If the load fails, the list stays zeroed and the closing below is tested on an empty one.
    if (r.LoadMemory(data + 1, uint32_t(size - 1))) ReadStoryEvents(&r, &list);
    for (uint32_t i = 0; i < list.count; ++i) {
        const CStoryEvent& e = list.events[i];
        Check(e.operation >= STORY_TEXT_OUT && e.operation <= STORY_NEXT_STAGE);
        Check(e.operation != STORY_BLACK_OUT && e.operation != STORY_WHITE_OUT);
        // Operations from STORY_BATTLE_START on carry no arguments; those before it must have
        // them.
        Check((e.args.any == nullptr) == (e.operation >= STORY_BATTLE_START));
        if (e.operation == STORY_MOVE_CHARAS)
            Check((e.args.moves->moves == nullptr) == (e.args.moves->count == 0));
    }
    CloseStoryEventList(&list, stages);
    uint32_t ends = 0;
    for (uint32_t i = 0; i < list.count; ++i)
        ends += list.events[i].operation == STORY_NEXT_STAGE;
    // More ends than stages are allowed, as the text may bring its own. Since stages is at least
    // 1, the first test also proves the list is not empty before count - 1 is used as an index.
    Check(ends >= stages && list.events[list.count - 1].operation == STORY_NEXT_STAGE);
    FreeStoryEvents(&list);
    return 0;
}
