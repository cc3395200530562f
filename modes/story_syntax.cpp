// The story keyword table and motion numbers.
#include "modes/story_syntax.h"

#include <cstring>

// Turns words and motion numbers of the story texts into the values the engine uses. A word's
// position in the table is its StoryKeyword value, so the table and the enum must keep the same
// order.
const char* const StoryKeywordTable[STORY_KEYWORD_COUNT] = {
    "Prologue",    "Ending",           "BattleOption",    "BattleCaseOption",
    "TextOut",     "TimeTextOut",      "ChangeAnimation", "ChangeFace",
    "PlayVoice",   "PlaySE",           "PlayBGM",         "PlayBGMFade",
    "StopBGM",     "StopBGMFade",      "CreateEffect",    "StartQuake",
    "ColorIn",     "ColorOut",         "BlackOut",        "WhiteOut",
    "FilterSepia", "FilterMonochrome", "EndFilter",       "MoveChara",
    "MoveCharas",  "SetCamera",        "MoveCamera",      "Wait",
    "BattleStart", "NextStage",        "PrevStageChara",  "==",
    "!="};

const char StorySeparators[] = " \r\n\t,;()";

uint8_t FindStoryKeyword(const char* word) {
    if (!word) return STORY_NOT_A_KEYWORD;
    for (uint8_t i = 0; i < STORY_KEYWORD_COUNT; ++i)
        if (strcmp(word, StoryKeywordTable[i]) == 0) return i;
    return STORY_NOT_A_KEYWORD;
}

// The number is cut to 8 bits before the test: 300 becomes 44 and then 45. 41 stays 41, 42 gives
// 43 and 254 gives 255, while 255 is left alone because adding one would wrap it to 0.
uint8_t StoryMotionNumber(int written) {
    const uint8_t m = uint8_t(written);
    return m >= 42 && m < 255 ? uint8_t(m + 1) : m;
}
