// Reading a stage's event file into the story's event list.
#include "modes/story_events.h"
#include "engine/token_reader.h"
#include "modes/story_script.h"
#include "modes/story_syntax.h"

#include <cstdlib>
#include <new>

namespace {
// Turns the event words of a stage file into a growing list of operations, each owning a heap
// record of its arguments. The reading loop looks up a word, ReadEvent builds the record that fits
// it, and AppendStoryEvent takes that record over. CloseStoryEventList then tops the list up so
// that each stage has an end, and FreeStoryEvents releases everything. The operation number is the
// sole sign of which record type an event holds, so reading and freeing must agree on it.
void FreeArgs(CStoryEvent* e) {
    // Each case must delete through the same type that ReadEvent allocated for that word; a new
    // event word with arguments needs a case in both switches.
    switch (e->operation) {
    case STORY_TEXT_OUT:
    case STORY_TIME_TEXT_OUT:
        // The text is released with free and the record with delete; the two must not be swapped.
        if (e->args.text) free(e->args.text->text);
        delete e->args.text;
        break;
    case STORY_MOVE_CHARAS:
        if (e->args.moves) delete[] e->args.moves->moves;
        delete e->args.moves;
        break;
    case STORY_CHANGE_ANIMATION:
    case STORY_PLAY_VOICE:
    case STORY_PLAY_SE:
    case STORY_CREATE_EFFECT:
        delete e->args.actor;
        break;
    case STORY_CHANGE_FACE:
        delete e->args.face;
        break;
    case STORY_PLAY_BGM:
    case STORY_PLAY_BGM_FADE:
        delete e->args.music;
        break;
    case STORY_STOP_BGM:
    case STORY_STOP_BGM_FADE:
        delete e->args.sound;
        break;
    case STORY_START_QUAKE:
    case STORY_COLOR_IN:
    case STORY_WAIT:
        delete e->args.value;
        break;
    // BlackOut and WhiteOut need no case, because ReadEvent stores them under this operation.
    case STORY_COLOR_OUT:
        delete e->args.colour;
        break;
    case STORY_FILTER_SEPIA:
    case STORY_FILTER_MONOCHROME:
    case STORY_END_FILTER:
        delete e->args.filter;
        break;
    case STORY_MOVE_CHARA:
        delete e->args.move;
        break;
    case STORY_SET_CAMERA:
    case STORY_MOVE_CAMERA:
        delete e->args.camera;
        break;
    default:
        break;
    }
    // With the pointer cleared, freeing the same event again does nothing.
    e->args.any = nullptr;
}
} // namespace

bool AppendStoryEvent(CStoryEventList* list, const CStoryEvent& event) {
    if (!list) return false;
    // Also true for an empty list, which starts at 16 slots and then doubles to 32, 64 and so on.
    if (list->count == list->capacity) {
        const uint32_t grown = list->capacity ? list->capacity * 2 : 16;
        // Doubling a capacity of 2^31 wraps to 0, which the comparison turns into a failure. The
        // result goes to a separate pointer so that a failed realloc leaves the old events in the
        // list.
        void* more = grown > list->capacity ? realloc(list->events, sizeof(CStoryEvent) * grown) : nullptr;
        if (!more) {
            // FreeArgs writes to its event, hence the copy. The caller's event still holds the old
            // pointer and must not be used after a failure.
            CStoryEvent lost = event;
            FreeArgs(&lost);
            return false;
        }
        list->events = static_cast<CStoryEvent*>(more);
        list->capacity = grown;
    }
    list->events[list->count++] = event;
    return true;
}

namespace {
template <typename T> T* NewArgs() {
    // The empty parentheses zero plain records, so fields the file does not give, such as a
    // TextOut's seconds, stay 0. A failed allocation gives null instead of throwing.
    return new (std::nothrow) T();
}

float ReadF(CTokenReader* r) {
    return r->ReadFloat();
}
uint8_t ReadU8(CTokenReader* r) {
    return uint8_t(r->ReadByte());
}

// The camera key in text order: actor, look-at x, y, z, pitch, turn, distance, flag, seconds.
CStoryCameraArgs* ReadCamera(CTokenReader* r) {
    CStoryCameraArgs* a = NewArgs<CStoryCameraArgs>();
    if (!a) return nullptr;
    a->actor = ReadU8(r);
    r->ReadVector3(&a->key.b);
    // Reading into named variables fixes the order of the three reads. As arguments of Set they
    // could be evaluated in any order, and the key wants distance first while the file gives it
    // last.
    const float pitch = ReadF(r), turn = ReadF(r), distance = ReadF(r);
    a->key.a.Set(distance, pitch, turn);
    a->key.c = float(r->ReadInt());
    a->key.t = ReadF(r);
    return a;
}

CStoryTextArgs* ReadText(CTokenReader* r, bool timed) {
    CStoryTextArgs* a = NewArgs<CStoryTextArgs>();
    if (!a) return nullptr;
    a->x = r->ReadInt();
    a->y = r->ReadInt();
    a->face = ReadU8(r);
    // Read for the timed word alone; otherwise this would consume the token where the text begins.
    if (timed) a->seconds = ReadF(r);
    // A missing text still makes an event, because ReadEvent tests the record and not its text.
    a->text = r->ReadQuotedString();
    return a;
}

CStoryColourArgs* ReadColour(CTokenReader* r, uint8_t word) {
    CStoryColourArgs* a = NewArgs<CStoryColourArgs>();
    if (!a) return nullptr;
    a->speed = ReadF(r);
    // ColorOut alone has colour values in the file; the other two words give just a speed, and
    // their colour follows from the word.
    if (word == STORY_COLOR_OUT) {
        a->red = ReadU8(r);
        a->green = ReadU8(r);
        a->blue = ReadU8(r);
    } else {
        const uint8_t v = word == STORY_WHITE_OUT ? 255 : 0;
        a->red = a->green = a->blue = v;
    }
    return a;
}

void ReadMove(CTokenReader* r, CStoryMoveArgs* m) {
    m->actor = ReadU8(r);
    r->ReadVector3(&m->target);
}

CStoryMovesArgs* ReadMoves(CTokenReader* r) {
    CStoryMovesArgs* a = NewArgs<CStoryMovesArgs>();
    if (!a) return nullptr;
    a->count = ReadU8(r);
    // A count of 0 leaves the array null, and the record is still a valid event.
    if (a->count) {
        a->moves = new (std::nothrow) CStoryMoveArgs[a->count]();
        if (!a->moves) {
            // The record goes too, so that the null result means nothing is left to free.
            delete a;
            return nullptr;
        }
        for (uint32_t i = 0; i < a->count; ++i)
            ReadMove(r, &a->moves[i]);
    }
    return a;
}

// Reads the arguments of event word `word` into a new event; false when its record cannot
// be made.
bool ReadEvent(CTokenReader* r, uint8_t word, CStoryEvent* e) {
    e->operation = word;
    e->args.any = nullptr;
    switch (word) {
    case STORY_TEXT_OUT:
    case STORY_TIME_TEXT_OUT:
        e->args.text = ReadText(r, word == STORY_TIME_TEXT_OUT);
        break;
    case STORY_CHANGE_ANIMATION:
    case STORY_PLAY_VOICE:
    case STORY_PLAY_SE:
    case STORY_CREATE_EFFECT:
        // When the allocation fails the pointer stays null, and the test at the end of the
        // function reports it. The other cases work the same way.
        if ((e->args.actor = NewArgs<CStoryActorArgs>())) {
            e->args.actor->actor = ReadU8(r);
            const int value = r->ReadByte();
            e->args.actor->value = word == STORY_CHANGE_ANIMATION ? StoryMotionNumber(value) : uint8_t(value);
        }
        break;
    case STORY_CHANGE_FACE:
        if ((e->args.face = NewArgs<CStoryFaceArgs>())) {
            e->args.face->actor = ReadU8(r);
            for (uint8_t& x : e->args.face->expression)
                x = ReadU8(r);
        }
        break;
    case STORY_PLAY_BGM:
    case STORY_PLAY_BGM_FADE:
        if ((e->args.music = NewArgs<CStoryMusicArgs>())) {
            e->args.music->sound = uint16_t(r->ReadWord());
            e->args.music->loopStart = ReadF(r);
        }
        break;
    case STORY_STOP_BGM:
    case STORY_STOP_BGM_FADE:
        if ((e->args.sound = NewArgs<CStorySoundArgs>())) e->args.sound->sound = ReadU8(r);
        break;
    case STORY_START_QUAKE:
    case STORY_COLOR_IN:
    case STORY_WAIT:
        if ((e->args.value = NewArgs<CStoryValueArgs>())) e->args.value->value = ReadF(r);
        break;
    case STORY_COLOR_OUT:
    case STORY_BLACK_OUT:
    case STORY_WHITE_OUT:
        // The stored operation changes, but ReadColour still gets the original word, which it
        // needs to choose black, white or the file's values.
        e->operation = STORY_COLOR_OUT;
        e->args.colour = ReadColour(r, word);
        break;
    case STORY_FILTER_SEPIA:
    case STORY_FILTER_MONOCHROME:
    case STORY_END_FILTER:
        if ((e->args.filter = NewArgs<CStoryFilterArgs>()))
            e->args.filter->kind = word == STORY_FILTER_SEPIA ? 1 : word == STORY_FILTER_MONOCHROME ? 2 : 0;
        break;
    case STORY_MOVE_CHARA:
        if ((e->args.move = NewArgs<CStoryMoveArgs>())) ReadMove(r, e->args.move);
        break;
    case STORY_MOVE_CHARAS:
        e->args.moves = ReadMoves(r);
        break;
    case STORY_SET_CAMERA:
    case STORY_MOVE_CAMERA:
        e->args.camera = ReadCamera(r);
        break;
    case STORY_BATTLE_START:
    case STORY_NEXT_STAGE:
        // These two words carry no record, so they must return before the null test below.
        return true;
    default:
        return false;
    }
    return e->args.any != nullptr;
}

bool IsEventWord(uint8_t word) {
    // Relies on the event keywords being numbered without gaps from TextOut to NextStage.
    return word >= STORY_TEXT_OUT && word <= STORY_NEXT_STAGE;
}
} // namespace

int ReadStoryEvents(CTokenReader* reader, CStoryEventList* list) {
    if (!reader || !list) return 1;
    reader->SetSeparators(StorySeparators);
    char word[STORY_WORD_SIZE];
    // Peeking leaves the word in place, so an unknown word is still unread when its block is
    // skipped.
    while (reader->PeekToken(word, sizeof(word)) == 0) {
        const uint32_t before = reader->position;
        const uint8_t keyword = FindStoryKeyword(word);
        if (keyword == STORY_NOT_A_KEYWORD) {
            // A word outside the table passes over the next brace block, or the rest.
            if (reader->SkipBlockOutsideTexts() != 0) break;
        } else {
            reader->NextToken(word, sizeof(word));
            CStoryEvent e{};
            // A keyword that is not an event, or a record that cannot be made, is passed over and
            // reading goes on; a list that cannot grow ends the reading.
            if (IsEventWord(keyword) && ReadEvent(reader, keyword, &e) && !AppendStoryEvent(list, e)) break;
        }
        // A pass that consumed nothing would repeat forever, so it ends the loop.
        if (reader->position == before) break;
    }
    return 1;
}

int ReadStoryEvents(CTokenReader* reader, CStoryScript* script) {
    return script ? ReadStoryEvents(reader, &script->events) : 1;
}

void FreeStoryEvents(CStoryEventList* list) {
    if (!list) return;
    for (uint32_t i = 0; i < list->count; ++i)
        FreeArgs(&list->events[i]);
    // The array came from realloc, so it goes with free; the reset below leaves an empty list that
    // can be filled again.
    free(list->events);
    *list = CStoryEventList{};
}

uint32_t CloseStoryEventList(CStoryEventList* list, uint32_t stageCount) {
    if (!list) return 0;
    const uint32_t before = list->count;
    uint32_t ends = 0, lastEnd = 0;
    // lastEnd is one past the last NextStage, so it equals the count when no events trail behind
    // it.
    for (uint32_t i = 0; i < list->count; ++i)
        if (list->events[i].operation == STORY_NEXT_STAGE) ++ends, lastEnd = i + 1;
    auto add = [list](uint32_t op) { return AppendStoryEvent(list, CStoryEvent{op, {nullptr}}); };
    // For Text, NextStage, Text and 3 stages, ends is 1 and lastEnd is 2. The tail gets a
    // BattleStart and a NextStage, the loop below adds one more pair, and the result is 4.
    if (lastEnd < list->count) {
        bool battle = false;
        for (uint32_t i = lastEnd; i < list->count; ++i)
            battle |= list->events[i].operation == STORY_BATTLE_START;
        if ((battle || add(STORY_BATTLE_START)) && add(STORY_NEXT_STAGE)) ++ends;
    }
    while (ends < stageCount && add(STORY_BATTLE_START) && add(STORY_NEXT_STAGE))
        ++ends;
    return list->count - before;
}
