// The story screens' entry names.
#include "modes/story_pictures.h"

// Names the pack entries of the story screens' pictures and music, as tables where a number
// selects the picture and as single names otherwise. Table order is what matters, since callers
// index by position and the file numbers do not follow it: portrait 1 is file 04. Portraits 16, 17
// and 18 reuse the files of 1, 7 and 13.
const char* const StoryPortraitTable[STORY_PORTRAITS] = {
    "Texture\\Story\\StorySelect_01.dds", "Texture\\Story\\StorySelect_04.dds",
    "Texture\\Story\\StorySelect_03.dds", "Texture\\Story\\StorySelect_06.dds",
    "Texture\\Story\\StorySelect_07.dds", "Texture\\Story\\StorySelect_02.dds",
    "Texture\\Story\\StorySelect_10.dds", "Texture\\Story\\StorySelect_09.dds",
    "Texture\\Story\\StorySelect_05.dds", "Texture\\Story\\StorySelect_08.dds",
    "Texture\\Story\\StorySelect_11.dds", "Texture\\Story\\StorySelect_12.dds",
    "Texture\\Story\\StorySelect_13.dds", "Texture\\Story\\StorySelect_14.dds",
    "Texture\\Story\\StorySelect_15.dds", "Texture\\Story\\StorySelect_16.dds",
    "Texture\\Story\\StorySelect_04.dds", "Texture\\Story\\StorySelect_09.dds",
    "Texture\\Story\\StorySelect_14.dds",
};

// StoryUpdateLoad picks the pack from the position, so a name must stay on its own side of
// STORY_LOADING_MAIN_PACK; sorting or inserting could look for it in the wrong pack.
const char* const StoryLoadingTable[STORY_LOADING_PICTURES] = {
    "Texture\\Loading\\Loading_01.dds", "Texture\\Loading\\Loading_02.dds",
    "Texture\\Loading\\Loading_03.dds", "Texture\\Loading\\Loading_04.dds",
    "Texture\\Loading\\Loading_05.dds", "Texture\\Loading\\Loading_06.dds",
    "Texture\\Loading\\Loading_07.dds", "Texture\\Loading\\Loading_14.dds",
    "Texture\\Loading\\Loading_15.dds", "Texture\\Loading\\Loading_16.dds",
    "Texture\\Loading\\Loading_17.dds", "Texture\\Loading\\Loading_18.dds",
    "Texture\\Loading\\Loading_19.dds", "Texture\\Loading\\Loading_20.dds",
    "Texture\\Loading\\Loading_21.dds", "Texture\\Loading\\Loading_22.dds",
    "Texture\\Loading\\Loading_23.dds", "Texture\\Loading\\Loading_25.dds",
    "Texture\\Loading\\Loading_28.dds",
};

// A const array is local to its file in C++ unless already declared extern, so other files can
// link to these names only through the header's declarations.
const char StorySelectPicture[] = "Texture\\Story\\StorySelect_00.dds";
const char StorySelectCardPicture[] = "Texture\\Story\\StorySelect_Card.dds";
const char StoryLogoPicture[] = "Texture\\Title\\Title_01.dds";
const char StorySheetPicture[] = "Texture\\Battle\\Select_07.dds";
const char StoryEndingPicture[] = "Texture\\Title\\Message_01.dds";
const char StoryPrologueMusic[] = "Sound\\Story\\Bgm_Prologue.ogg";
const char StorySelectMusic[] = "Sound\\Story\\Bgm_Story.ogg";
const char StoryEndingMusic[] = "Sound\\Story\\Bgm_Ending.ogg";
