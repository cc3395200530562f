// Reading a story script: its head, its sections and every stage with its event file.
#include "modes/story_script.h"
#include "engine/config.h"
#include "engine/data_packs.h"
#include "engine/game_profile.h"
#include "engine/graphics/resource_tables.h"
#include "engine/sound/sound.h"
#include "engine/token_reader.h"
#include "modes/story_syntax.h"
#include "platform/sys/sys.h"

#include <cstdlib>
#include <cstring>
#include <new>

// Turns a story script's text into a CStoryScript: first the fixed head with pictures, music and
// excluded characters, then sections chosen by keyword until the text ends. A stage section is
// read directly or through a case that picks one of several variants, and each stage's event file
// is appended to one shared list. Stages must be read in order, since a case looks at who fought
// in earlier ones. Problems are noted in script->fault, which ends the reading. Pack access goes
// through the StoryScriptLoads functions.
const char* const StoryScriptTable[STORY_SCRIPT_COUNT] = {
    "Data\\Story_orvela_b.txt", "Data\\Story_bryn_b.txt",   "Data\\Story_torven_b.txt",
    "Data\\Story_dulvey_b.txt", "Data\\Story_hopsin_b.txt", "Data\\Story_yrsa.txt",
    "Data\\Story_pwyn.txt",     "Data\\Story_zamiro.txt",   "Data\\Story_sesi_b.txt",
    "Data\\Story_garro_b.txt"};

// Indexed by character id, giving a stage id: character 3 has stage 2. ReadStoryStage uses it for
// a stage id outside the stage list.
const uint8_t StoryHomeStageTable[STORY_HOME_STAGE_COUNT] = {0, 1, 3, 2, 3, 3, 3, 3, 3, 1, 0, 0};

namespace {
// The caller owns the returned bytes and releases them with free. A null result with found set
// means the entry exists but could not be read.
uint8_t* ReadPackStoryEntry(const char* name, uint32_t* size, bool* found) {
    const CPackFile& pack = GetPackFiles()[PACK_STORYDATA];
    const tag_KLDPACKENTRY* entry = name ? pack.FindEntry(name) : nullptr;
    *found = entry != nullptr;
    *size = entry ? entry->size : 0;
    return entry ? pack.ReadEntry(entry) : nullptr;
}

bool LoadPackPicture(const char* name, uint16_t slot) {
    return LoadTexturePack(&GetPackFiles()[PACK_STORYDATA], name, slot);
}

bool LoadPackMusic(const char* name) {
    // A missing name counts as a failed load, and the volume is set only once the slot has been
    // filled.
    if (!name || !LoadSoundPack(&GetPackFiles()[PACK_SOUNDDATA], name, 0, STORY_MUSIC_SLOT, 1)) return false;
    SetSoundMasterVolume(STORY_MUSIC_SLOT, GetBgmVolume());
    return true;
}

void ReleasePackSlots() {
    FreeTexture(STORY_PICTURE_A_SLOT);
    FreeTexture(STORY_PICTURE_B_SLOT);
    FreeSound(STORY_MUSIC_SLOT);
}

// Draws after which a random fighter takes the lowest free character instead: the draw
// always ends, whatever the generator gives.
constexpr uint32_t kRandomDrawLimit = 1u << 16;

// The first serious fault stays. Surplus stages are a mild one that a later fault may replace, and
// Refused does not count it as a refusal.
void Refuse(CStoryScript* script, StoryScriptFault fault) {
    if (script->fault == STORY_FAULT_NONE || script->fault == STORY_FAULT_EXTRA_STAGE) script->fault = fault;
}

bool Refused(const CStoryScript* script) {
    return script->fault != STORY_FAULT_NONE && script->fault != STORY_FAULT_EXTRA_STAGE;
}

bool IsExcluded(const CStoryScript* script, uint32_t id) {
    for (uint32_t i = 0; i < script->excludedCount; ++i)
        if (script->excluded[i] == id) return true;
    return false;
}

bool TakenBefore(const CStoryStage* stage, uint32_t count, uint32_t id) {
    for (uint32_t i = 0; i < count; ++i)
        if (stage->entries[i].charaId == id) return true;
    return false;
}

// Draws the character of random entry i (one not excluded and not among the stage's earlier
// entries); false when no character is left to draw.
bool DrawRandomChara(const CStoryScript* script, CStoryStage* stage, uint32_t i, uint32_t charaCount) {
    // charaCount itself stands for "none found". With no characters at all the function returns
    // false before the modulo below could divide by zero.
    uint32_t lowestFree = charaCount;
    for (uint32_t id = 0; id < charaCount && lowestFree == charaCount; ++id)
        if (!IsExcluded(script, id) && !TakenBefore(stage, i, id)) lowestFree = id;
    if (lowestFree == charaCount) return false;
    // Draws that hit an excluded or taken character are thrown away, so the free ones keep equal
    // chances. After 65536 misses the lowest free id is used.
    for (uint32_t draw = 0; draw < kRandomDrawLimit; ++draw) {
        const uint32_t r = uint32_t(SysRand()) % charaCount;
        if (!IsExcluded(script, r) && !TakenBefore(stage, i, r)) {
            stage->entries[i].charaId = uint8_t(r);
            return true;
        }
    }
    stage->entries[i].charaId = uint8_t(lowestFree);
    return true;
}

char** ReadTexts(CTokenReader* reader, uint8_t count) {
    if (count == 0) return nullptr;
    char** texts = static_cast<char**>(calloc(count, sizeof(char*)));
    for (uint32_t i = 0; i < count; ++i) {
        // The texts are read even when the array could not be allocated, so that the reader still
        // ends up behind them. The callers then set their count to 0 to match the null result.
        char* text = reader->ReadQuotedString();
        if (texts)
            texts[i] = text;
        else
            free(text);
    }
    return texts;
}

void FreeTexts(char** texts, uint32_t count) {
    if (!texts) return;
    for (uint32_t i = 0; i < count; ++i)
        free(texts[i]);
    free(texts);
}

// The entries come from new[] and the strings are released with free, so the two kinds must not be
// mixed. Clearing the record afterwards makes a second call harmless.
void FreeStage(CStoryStage* stage) {
    delete[] stage->entries;
    free(stage->eventFile);
    for (char* caption : stage->captions)
        free(caption);
    *stage = CStoryStage{};
}

// Frees what the record owns and clears it; the slots are left alone.
void FreeScript(CStoryScript* script) {
    free(script->pictureA);
    free(script->pictureB);
    free(script->musicName);
    FreeTexts(script->prologue, script->prologueCount);
    FreeTexts(script->ending, script->endingCount);
    // All stage places are walked, not just stageCount of them, because that count is set late and
    // a read that stopped early may already have filled some.
    for (CStoryStage& stage : script->stages)
        FreeStage(&stage);
    FreeStoryEvents(&script->events);
    free(script->excluded);
    *script = CStoryScript{};
}

// Appends the events of the stage's event file; false when the pack holds no such entry.
bool ReadEventFile(CStoryScript* script, const char* name) {
    uint32_t size = 0;
    bool found = false;
    uint8_t* bytes =
        StoryScriptLoads.readStoryEntry ? StoryScriptLoads.readStoryEntry(name, &size, &found) : nullptr;
    if (!found) {
        free(bytes);
        return false;
    }
    CTokenReader events;
    // An entry that exists but cannot be loaded adds no events and still returns true, so the
    // stage goes on being read.
    if (bytes && events.LoadMemory(bytes, size)) ReadStoryEvents(&events, script);
    free(bytes);
    return true;
}
} // namespace

// This table can be changed to take the data from elsewhere, while the constant one below keeps
// the pack functions. The readers test the pointers for null before using them.
CStoryScriptLoads StoryScriptLoads = {ReadPackStoryEntry, LoadPackPicture, LoadPackMusic, ReleasePackSlots};
const CStoryScriptLoads DefaultStoryScriptLoads = {ReadPackStoryEntry, LoadPackPicture, LoadPackMusic,
                                                   ReleasePackSlots};

// The values are read by position, without names, so this order is the file format; a value added
// in the middle shifts all that follow.
void ReadStoryBattleEntry(CTokenReader* reader, CBattleEntry* entry) {
    if (!reader || !entry) return;
    entry->charaId = uint8_t(reader->ReadByte());
    entry->team = uint8_t(reader->ReadByte());
    entry->colour = uint8_t(reader->ReadByte());
    entry->mpRegenIndex = uint8_t(reader->ReadByte());
    entry->burstGainIndex = uint8_t(reader->ReadByte());
    entry->damageTakenIndex = uint8_t(reader->ReadByte());
    entry->comLevel = uint8_t(reader->ReadByte());
    reader->ReadVector3(&entry->startPosition);
    reader->ReadVector3(&entry->startFacing);
    reader->ReadVector3(&entry->preEventPosition);
    reader->ReadVector3(&entry->preEventFacing);
    entry->preMotion = StoryMotionNumber(reader->ReadByte());
    reader->ReadVector3(&entry->postEventPosition);
    reader->ReadVector3(&entry->postEventFacing);
    entry->postMotion = StoryMotionNumber(reader->ReadByte());
}

void ReadStoryStage(CTokenReader* reader, CStoryScript* script, CStoryStage* stage) {
    if (!reader || !script || !stage) return;
    // The place is emptied first. An early return below then leaves a fighter count of 0, which
    // ReadStoryScript later refuses.
    FreeStage(stage);
    stage->eventFile = reader->ReadQuotedString();
    // A named event file that the pack lacks leaves the stage without fighters.
    if (stage->eventFile && !ReadEventFile(script, stage->eventFile)) return;
    for (char*& caption : stage->captions)
        caption = reader->ReadQuotedString();
    stage->fighterCount = uint8_t(reader->ReadByte());
    stage->fieldCount = uint8_t(reader->ReadByte());
    stage->stageId = uint8_t(reader->ReadByte());
    stage->battleMusic = uint8_t(reader->ReadByte());
    stage->titleImage = uint8_t(reader->ReadByte());
    stage->reserveRule = uint8_t(reader->ReadByte());
    stage->targetFighter = uint8_t(reader->ReadByte());
    stage->livesPerTeam = uint8_t(reader->ReadByte());
    stage->timeLimit = reader->ReadFloat();
    stage->activeAtStart = uint8_t(reader->ReadByte());
    if (stage->fighterCount > BATTLE_ENTRY_MAX) {
        // The count goes back to 0 because no entries have been allocated, and other code uses it
        // as the length of that array.
        stage->fighterCount = 0;
        Refuse(script, STORY_FAULT_FIGHTER_COUNT);
        return;
    }
    if (stage->fighterCount) stage->entries = new CBattleEntry[stage->fighterCount]();
    const uint32_t charaCount = GetGameProfile()->CharaCount;
    for (uint32_t i = 0; i < stage->fighterCount; ++i) {
        // Each fighter starts at its own bracket, so leftover words after the previous one are
        // passed over.
        reader->SkipPastOutsideTexts("(");
        ReadStoryBattleEntry(reader, &stage->entries[i]);
        if (stage->entries[i].team >= STORY_TEAM_COUNT) {
            Refuse(script, STORY_FAULT_TEAM);
            return;
        }
        // An id outside the character list asks for a random fighter. Only entries before this one
        // are compared, and a fixed id is taken as written, even if it is excluded or already
        // present.
        if (stage->entries[i].charaId >= charaCount && !DrawRandomChara(script, stage, i, charaCount)) {
            Refuse(script, STORY_FAULT_NO_FREE_CHARACTER);
            return;
        }
    }
    // The counts that pick fighters stay within the stage's own.
    if (stage->fieldCount > stage->fighterCount) stage->fieldCount = stage->fighterCount;
    // With 3 fighters, 5 active at the start becomes 3, and a target of 3 becomes 0, as the valid
    // indices are 0 to 2.
    if (stage->activeAtStart > stage->fighterCount) stage->activeAtStart = stage->fighterCount;
    if (stage->targetFighter >= stage->fighterCount) stage->targetFighter = 0;
    // A stage id past the stage list plays on the home stage of the second fighter.
    if (stage->stageId >= GetGameProfile()->StageCount) {
        // With fewer than two fighters, 0xFF lies outside the home table and leads to stage 0.
        const uint8_t second = stage->fighterCount >= 2 ? stage->entries[1].charaId : 0xFF;
        stage->stageId = second < STORY_HOME_STAGE_COUNT ? StoryHomeStageTable[second] : 0;
    }
}

// Reads conditions made of a keyword, a comparison, a character and a list of variant numbers
// parted by colons, then reads just the chosen variant into the stage. The others are passed over.
void ReadStoryCaseStage(CTokenReader* reader, CStoryScript* script, uint8_t stageIndex) {
    if (!reader || !script || stageIndex >= STORY_STAGE_MAX) return;
    const uint8_t variants = uint8_t(reader->ReadByte());
    uint8_t choices[STORY_CHOICE_MAX];
    uint32_t choiceCount = 0;
    char word[STORY_WORD_SIZE], test[STORY_WORD_SIZE];
    // The first condition that holds gives the choice list; the search for the next "("
    // passes over the others.
    while (choiceCount == 0 && reader->SkipPastOutsideTexts("(") == 0) {
        reader->NextToken(word, sizeof(word));
        reader->NextToken(test, sizeof(test));
        if (FindStoryKeyword(word) != STORY_PREV_STAGE_CHARA) continue;
        const bool fought = StoryCharaFoughtBefore(script, stageIndex, uint8_t(reader->ReadByte()));
        const uint8_t op = FindStoryKeyword(test);
        if (!((op == STORY_EQUAL && fought) || (op == STORY_NOT_EQUAL && !fought))) continue;
        choices[choiceCount++] = uint8_t(reader->ReadByte());
        // Peeking leaves a token that is not a colon for the next read. The limit keeps the list
        // inside the choices array.
        while (choiceCount < STORY_CHOICE_MAX && reader->PeekToken(word, sizeof(word)) == 0 &&
               word[0] == ':') {
            reader->SkipPastOutsideTexts(":");
            choices[choiceCount++] = uint8_t(reader->ReadByte());
        }
    }
    // For a list of 0 and 2, an even random number takes variant 0 and an odd one variant 2.
    // Without a list, -1 matches no variant, the stage stays empty and the script is refused for
    // having no fighters.
    const int chosen = choiceCount ? choices[uint32_t(SysRand()) % choiceCount] : -1;
    for (int v = 0; v < variants; ++v) {
        reader->SkipPastOutsideTexts("{");
        if (v == chosen) {
            ReadStoryStage(reader, script, &script->stages[stageIndex]);
            if (Refused(script)) return;
        }
        reader->SkipPastOutsideTexts("}");
    }
}

bool StoryCharaFoughtBefore(const CStoryScript* script, uint8_t stageIndex, uint8_t charaId) {
    if (!script) return false;
    for (uint32_t s = 0; s < stageIndex && s < STORY_STAGE_MAX; ++s) {
        const CStoryStage& stage = script->stages[s];
        // Only fighters within fieldCount count as having fought; later entries do not. For stage
        // 0 the answer is always false, so there only the "not equal" test can hold.
        for (uint32_t i = 0; i < stage.fieldCount && i < stage.fighterCount; ++i)
            if (stage.entries[i].charaId == charaId) return true;
    }
    return false;
}

int ReadStoryScript(CTokenReader* reader, CStoryScript* script) {
    if (!script) return 0;
    // The record must be zeroed or hold an earlier script, as its pointers are freed here. The
    // loaded slots are left to StoryReleaseScript.
    FreeScript(script);
    if (!reader) {
        script->fault = STORY_FAULT_STAGE_COUNT;
        return 0;
    }
    reader->SetSeparators(StorySeparators);
    const uint8_t stageCount = uint8_t(reader->ReadByte());
    if (stageCount == 0 || stageCount > STORY_STAGE_MAX) {
        script->fault = STORY_FAULT_STAGE_COUNT;
        return 0;
    }
    // The name is stored before the load is tried, so a failure leaves it in the record, where the
    // caller's release frees it.
    script->pictureA = reader->ReadQuotedString();
    if (!StoryScriptLoads.loadPicture ||
        !StoryScriptLoads.loadPicture(script->pictureA, STORY_PICTURE_A_SLOT)) {
        script->fault = STORY_FAULT_PICTURE;
        return 0;
    }
    script->pictureB = reader->ReadQuotedString();
    if (!StoryScriptLoads.loadPicture(script->pictureB, STORY_PICTURE_B_SLOT)) {
        script->fault = STORY_FAULT_PICTURE;
        return 0;
    }
    script->musicName = reader->ReadQuotedString();
    script->musicLoopStart = reader->ReadFloat();
    if (!StoryScriptLoads.loadMusic || !StoryScriptLoads.loadMusic(script->musicName)) {
        script->fault = STORY_FAULT_MUSIC;
        return 0;
    }
    script->excludedCount = uint8_t(reader->ReadByte());
    if (script->excludedCount) script->excluded = static_cast<uint8_t*>(calloc(script->excludedCount, 1));
    for (uint32_t i = 0; i < script->excludedCount; ++i) {
        const uint8_t id = uint8_t(reader->ReadByte());
        // Without memory the ids are still read past, and the count is then cleared so that
        // IsExcluded does not follow a null pointer.
        if (script->excluded) script->excluded[i] = id;
    }
    if (!script->excluded) script->excludedCount = 0;

    uint8_t stagesRead = 0;
    char word[STORY_WORD_SIZE];
    while (!script->fault && reader->PeekToken(word, sizeof(word)) == 0) {
        const uint32_t before = reader->position;
        const uint8_t keyword = FindStoryKeyword(word);
        if (keyword == STORY_NOT_A_KEYWORD) {
            // A word outside the table passes over the next brace block, or the rest.
            if (reader->SkipBlockOutsideTexts() != 0) break;
            continue;
        }
        // The keyword was only peeked at so far; this takes it, leaving the reader at the
        // section's contents.
        reader->NextToken(word, sizeof(word));
        switch (keyword) {
        case STORY_PROLOGUE:
            // A repeated section replaces the earlier one, whose texts are freed first.
            FreeTexts(script->prologue, script->prologueCount);
            script->prologueCount = uint8_t(reader->ReadByte());
            script->prologue = ReadTexts(reader, script->prologueCount);
            if (!script->prologue) script->prologueCount = 0;
            break;
        case STORY_ENDING:
            FreeTexts(script->ending, script->endingCount);
            script->endingCount = uint8_t(reader->ReadByte());
            script->ending = ReadTexts(reader, script->endingCount);
            if (!script->ending) script->endingCount = 0;
            break;
        case STORY_BATTLE_OPTION:
        case STORY_BATTLE_CASE_OPTION:
            if (stagesRead >= stageCount) {
                script->fault = STORY_FAULT_EXTRA_STAGE;
                // This leaves only the switch; the loop then ends because the fault is set.
                break;
            }
            reader->SkipPastOutsideTexts("{");
            if (keyword == STORY_BATTLE_OPTION)
                ReadStoryStage(reader, script, &script->stages[stagesRead]);
            else
                ReadStoryCaseStage(reader, script, stagesRead);
            reader->SkipPastOutsideTexts("}");
            ++stagesRead;
            break;
        default:
            break;
        }
        // Ends the loop if a pass consumed nothing, which would otherwise repeat for ever.
        if (reader->position == before) break;
    }
    // Surplus stages pass this test. A script announcing 3 stages with 4 sections keeps 3 and
    // returns 0 with that fault; one with only 2 sections plays 2.
    if (Refused(script)) return 0;
    // Only the stages read are played, and each of them needs its fighters.
    script->stageCount = stagesRead;
    if (stagesRead == 0) {
        script->fault = STORY_FAULT_STAGE_COUNT;
        return 0;
    }
    for (uint32_t s = 0; s < stagesRead; ++s)
        if (script->stages[s].fighterCount == 0) {
            script->fault = STORY_FAULT_NO_FIGHTERS;
            return 0;
        }
    CloseStoryEventList(&script->events, stagesRead);
    return script->fault == STORY_FAULT_NONE ? 1 : 0;
}

// Unlike FreeScript, this also empties the picture and music slots, so it is the call for giving
// up a script altogether.
void StoryReleaseScript(CStoryScript* script) {
    if (!script) return;
    FreeScript(script);
    if (StoryScriptLoads.releaseSlots) StoryScriptLoads.releaseSlots();
}
