// What story scripts and event files share: their words, their separators, motion numbers.
#pragma once

#include <cstdint>

// Index of each word in the keyword table: sections, event words, condition words.
enum StoryKeyword : uint8_t {
    STORY_PROLOGUE,
    STORY_ENDING,
    STORY_BATTLE_OPTION,
    STORY_BATTLE_CASE_OPTION,
    STORY_TEXT_OUT,
    STORY_TIME_TEXT_OUT,
    STORY_CHANGE_ANIMATION,
    STORY_CHANGE_FACE,
    STORY_PLAY_VOICE,
    STORY_PLAY_SE,
    STORY_PLAY_BGM,
    STORY_PLAY_BGM_FADE,
    STORY_STOP_BGM,
    STORY_STOP_BGM_FADE,
    STORY_CREATE_EFFECT,
    STORY_START_QUAKE,
    STORY_COLOR_IN,
    STORY_COLOR_OUT,
    STORY_BLACK_OUT,
    STORY_WHITE_OUT,
    STORY_FILTER_SEPIA,
    STORY_FILTER_MONOCHROME,
    STORY_END_FILTER,
    STORY_MOVE_CHARA,
    STORY_MOVE_CHARAS,
    STORY_SET_CAMERA,
    STORY_MOVE_CAMERA,
    STORY_WAIT,
    STORY_BATTLE_START,
    STORY_NEXT_STAGE,
    STORY_PREV_STAGE_CHARA,
    STORY_EQUAL,
    STORY_NOT_EQUAL,
    STORY_KEYWORD_COUNT,
    STORY_NOT_A_KEYWORD = 0xFF
};

extern const char* const StoryKeywordTable[STORY_KEYWORD_COUNT];

// Space, CR, LF, tab, comma, semicolon and both parentheses.
extern const char StorySeparators[];

// The word's index when it equals a table word exactly (letter case included), else
// STORY_NOT_A_KEYWORD.
uint8_t FindStoryKeyword(const char* word);

// Longest word the story readers compare (longer words are cut and match nothing).
enum { STORY_WORD_SIZE = 64 };

// Motion numbers in story texts skip motion 42: 42 and above name the motion after (up to
// 254; 255 stays 255).
uint8_t StoryMotionNumber(int written);
