// The story screens' pictures and the tables that name them: the select portraits by story
// character, the loading pictures, and the fixed entries of the scene.
#pragma once

#include <cstdint>

enum { STORY_PORTRAITS = 19, STORY_LOADING_PICTURES = 19, STORY_LOADING_MAIN_PACK = 16 };

// Story-pack portrait sheets by story character.
extern const char* const StoryPortraitTable[STORY_PORTRAITS];
// Loading pictures: the first 16 in the main pack, the others in the ExData01 pack.
extern const char* const StoryLoadingTable[STORY_LOADING_PICTURES];

extern const char StorySelectPicture[];     // story pack, the select background
extern const char StorySelectCardPicture[]; // story pack, the survival select's card sheet
extern const char StoryLogoPicture[];       // main pack, the title logo
extern const char StorySheetPicture[];      // main pack, texture 6
extern const char StoryEndingPicture[];     // main pack, the ending picture
extern const char StoryPrologueMusic[];     // sound pack
extern const char StorySelectMusic[];
extern const char StoryEndingMusic[];
