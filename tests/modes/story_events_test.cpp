// Event files read into event records: every command through the writer and back, the words
// the reader passes over, and the closing of a list that lacks its end.
#include "modes/story_events.h"
#include "engine/token_reader.h"
#include "modes/story_syntax.h"
#include "tools/writers/story_script_writer.h"

#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace {
// Reads the text with a reader that lives only for this call, so the list returned must stand
// without it: Describe prints the texts later, when the reader is gone. The checks are EXPECTs, so
// a failed read still hands back a list. The caller owns its records and gives them back with
// FreeStoryEvents.
CStoryEventList ReadEvents(const std::string& text) {
    CTokenReader r;
    CStoryEventList list{};
    EXPECT_TRUE(r.LoadMemory(text.data(), uint32_t(text.size())));
    EXPECT_EQ(ReadStoryEvents(&r, &list), 1);
    return list;
}

// Default stream formatting drops trailing zeros, so 10.0 prints as 10 and 3.25 stays 3.25. The
// expected strings in the tables rely on that.
std::string Vec(const CkldVector3& v) {
    std::ostringstream s;
    s << "(" << v.x << "," << v.y << "," << v.z << ")";
    return s.str();
}

// The operation and every field of the event's record.
std::string Describe(const CStoryEvent& e) {
    std::ostringstream s;
    s << e.operation;
    // The operation decides which member of args is valid, so a new command needs its own case
    // here. Without one it falls to the default, which shows only that a record exists and not
    // what is in it.
    switch (e.operation) {
    case STORY_TEXT_OUT:
    case STORY_TIME_TEXT_OUT:
        // The face is cast because a byte-sized field would be streamed as a character instead of
        // a number. An event with an empty text holds a null pointer, which must not reach the
        // stream, hence the <null> mark.
        s << " x=" << e.args.text->x << " y=" << e.args.text->y << " face=" << int(e.args.text->face)
          << " s=" << e.args.text->seconds << " text=" << (e.args.text->text ? e.args.text->text : "<null>");
        break;
    case STORY_CHANGE_ANIMATION:
    case STORY_PLAY_VOICE:
    case STORY_PLAY_SE:
    case STORY_CREATE_EFFECT:
        s << " actor=" << int(e.args.actor->actor) << " value=" << int(e.args.actor->value);
        break;
    case STORY_CHANGE_FACE:
        s << " actor=" << int(e.args.face->actor) << " face=" << int(e.args.face->expression[0]) << ","
          << int(e.args.face->expression[1]) << "," << int(e.args.face->expression[2]);
        break;
    case STORY_PLAY_BGM:
    case STORY_PLAY_BGM_FADE:
        // The sound is printed as stored, after narrowing to 16 bits: the row with 70000 expects
        // 70000 - 65536 = 4464.
        s << " sound=" << e.args.music->sound << " loop=" << e.args.music->loopStart;
        break;
    case STORY_STOP_BGM:
    case STORY_STOP_BGM_FADE:
        s << " sound=" << int(e.args.sound->sound);
        break;
    case STORY_START_QUAKE:
    case STORY_COLOR_IN:
    case STORY_WAIT:
        s << " value=" << e.args.value->value;
        break;
    case STORY_COLOR_OUT:
        s << " rgb=" << int(e.args.colour->red) << "," << int(e.args.colour->green) << ","
          << int(e.args.colour->blue) << " speed=" << e.args.colour->speed;
        break;
    case STORY_FILTER_SEPIA:
    case STORY_FILTER_MONOCHROME:
    case STORY_END_FILTER:
        s << " kind=" << e.args.filter->kind;
        break;
    case STORY_MOVE_CHARA:
        s << " actor=" << int(e.args.move->actor) << " to=" << Vec(e.args.move->target);
        break;
    case STORY_MOVE_CHARAS:
        s << " count=" << int(e.args.moves->count);
        for (int i = 0; i < e.args.moves->count; ++i)
            s << " " << int(e.args.moves->moves[i].actor) << Vec(e.args.moves->moves[i].target);
        break;
    case STORY_SET_CAMERA:
    case STORY_MOVE_CAMERA: {
        // The key is printed in the order of its fields, not of the file. A command lists actor,
        // point, pitch, turn, distance, flag and seconds, so {0, 1, 2, 3, -10, 45, 14, 1, 0.5}
        // gives a = (14,-10,45) and b = (1,2,3).
        const CCameraKey& k = e.args.camera->key;
        s << " actor=" << int(e.args.camera->actor) << " dist,pitch,turn=" << Vec(k.a) << " at=" << Vec(k.b)
          << " flag=" << k.c << " s=" << k.t;
        break;
    }
    default:
        // BattleStart and NextStage carry no record. A stray pointer on one would print " args"
        // and fail the comparison with the bare "28" or "29".
        s << (e.args.any ? " args" : "");
        break;
    }
    return s.str();
}

std::vector<std::string> DescribeAll(const CStoryEventList& list) {
    std::vector<std::string> out;
    for (uint32_t i = 0; i < list.count; ++i)
        out.push_back(Describe(list.events[i]));
    return out;
}

// Looks at the operations alone and leaves args untouched, so it also works on lists built with
// null args, where Describe would follow a null pointer for an operation such as 27.
std::vector<uint32_t> Operations(const CStoryEventList& list) {
    std::vector<uint32_t> out;
    for (uint32_t i = 0; i < list.count; ++i)
        out.push_back(list.events[i].operation);
    return out;
}
} // namespace

TEST(StoryEventsTest, EveryCommandReadsIntoItsRecord) {
    struct Row {
        TestStoryEvent event;
        std::string record;
    };
    // The rows pin down conversions as well as plain reads. An animation value of 41 stays, while
    // 42, 45 and 254 go up by one and 255 stays at the top of its byte. An effect of 300 keeps its
    // low byte, 300 - 256 = 44. A carriage return before a line feed is dropped from a text.
    // BlackOut and WhiteOut have no operation of their own: they become 17, the ColorOut
    // operation, with black or white filled in.
    const Row rows[] = {
        {StoryTextEvent("TextOut", {10, 620, 3}, "Hello\r\nthere"),
         "4 x=10 y=620 face=3 s=0 text=Hello\nthere"},
        {StoryTextEvent("TimeTextOut", {-5, 40, 2, 1.5}, "Timed"), "5 x=-5 y=40 face=2 s=1.5 text=Timed"},
        {StoryTextEvent("TextOut", {0, 0, 0}, ""), "4 x=0 y=0 face=0 s=0 text=<null>"},
        {StoryEvent("ChangeAnimation", {1, 41}), "6 actor=1 value=41"},
        {StoryEvent("ChangeAnimation", {1, 42}), "6 actor=1 value=43"},
        {StoryEvent("ChangeAnimation", {2, 45}), "6 actor=2 value=46"},
        {StoryEvent("ChangeAnimation", {2, 254}), "6 actor=2 value=255"},
        {StoryEvent("ChangeAnimation", {2, 255}), "6 actor=2 value=255"},
        {StoryEvent("ChangeFace", {2, 1, 0, 3}), "7 actor=2 face=1,0,3"},
        {StoryEvent("PlayVoice", {1, 4}), "8 actor=1 value=4"},
        {StoryEvent("PlaySE", {0, 7}), "9 actor=0 value=7"},
        {StoryEvent("PlayBGM", {140, 12.5}), "10 sound=140 loop=12.5"},
        {StoryEvent("PlayBGMFade", {70000, 0}), "11 sound=4464 loop=0"},
        {StoryEvent("StopBGM", {5}), "12 sound=5"},
        {StoryEvent("StopBGMFade", {6}), "13 sound=6"},
        {StoryEvent("CreateEffect", {1, 300}), "14 actor=1 value=44"},
        {StoryEvent("StartQuake", {2.5}), "15 value=2.5"},
        {StoryEvent("ColorIn", {0.5}), "16 value=0.5"},
        {StoryEvent("ColorOut", {2, 10, 20, 30}), "17 rgb=10,20,30 speed=2"},
        {StoryEvent("BlackOut", {1.5}), "17 rgb=0,0,0 speed=1.5"},
        {StoryEvent("WhiteOut", {3}), "17 rgb=255,255,255 speed=3"},
        {StoryEvent("FilterSepia"), "20 kind=1"},
        {StoryEvent("FilterMonochrome"), "21 kind=2"},
        {StoryEvent("EndFilter"), "22 kind=0"},
        {StoryEvent("MoveChara", {3, 1, -2, 3.25}), "23 actor=3 to=(1,-2,3.25)"},
        {StoryEvent("MoveCharas", {2, 1, 10, 0, 5, 2, -10, 0, 5}), "24 count=2 1(10,0,5) 2(-10,0,5)"},
        {StoryEvent("MoveCharas", {0}), "24 count=0"},
        {StoryEvent("SetCamera", {0, 1, 2, 3, -10, 45, 14, 1, 0.5}),
         "25 actor=0 dist,pitch,turn=(14,-10,45) at=(1,2,3) flag=1 s=0.5"},
        {StoryEvent("MoveCamera", {1, 0, 3.5, 0, 20, -62, 12, 0, 1.43}),
         "26 actor=1 dist,pitch,turn=(12,20,-62) at=(0,3.5,0) flag=0 s=1.43"},
        {StoryEvent("Wait", {1.25}), "27 value=1.25"},
        {StoryEvent("BattleStart"), "28"},
        {StoryEvent("NextStage"), "29"},
    };
    for (const Row& row : rows) {
        // The Wait 9 after each command shows that the command took exactly its own arguments. One
        // too few or too many would shift the words, and the second record would no longer read
        // "27 value=9".
        CStoryEventList list = ReadEvents(MakeStoryEventFile({row.event, StoryEvent("Wait", {9})}));
        EXPECT_EQ(DescribeAll(list), (std::vector<std::string>{row.record, "27 value=9"})) << row.event.word;
        FreeStoryEvents(&list);
    }
}

TEST(StoryEventsTest, WordsThePlayerNeverSeesArePassedOver) {
    struct Row {
        const char* what;
        std::string text;
        std::vector<uint32_t> operations;
    };
    // An unknown word makes the reader look for the next brace block and drop it, nested blocks
    // included. In the second row that takes Wait 2 and Wait 3 away and leaves two Waits, 1 and 4.
    // With no block ahead the search runs to the end of the text, so the NextStage after the
    // lower-case "wait" is lost. Names therefore have to match in case.
    const Row rows[] = {
        {"section and condition words take no arguments",
         "Prologue Wait 1 BattleOption == != PrevStageChara BattleCaseOption Ending NextStage\n",
         {27, 29}},
        {"a word outside the table passes over the next block",
         "Wait 1\nPause { Wait 2 { Wait 3 } }\nWait 4\n",
         {27, 27}},
        {"a word outside the table without a block loses the rest", "Wait 1\nwait 2\nNextStage\n", {27}},
        {"a brace inside a text of the skipped block does not end it",
         "Aside { TextOut 0 0 0 \"a } b\" }\nNextStage\n",
         {29}},
        {"comments are passed over", "// Wait 1\nWait 2 // NextStage\nBattleStart\n", {27, 28}},
        {"an over-long word matches nothing",
         "Wait" + std::string(300, 'x') + " { Wait 1 } BattleStart\n",
         {28}},
        {"a missing value takes the next word", "PlayVoice 1\nWait 2\nNextStage\n", {8}},
        {"an empty file", "\n", {}},
    };
    for (const Row& row : rows) {
        CStoryEventList list = ReadEvents(row.text);
        EXPECT_EQ(Operations(list), row.operations) << row.what;
        FreeStoryEvents(&list);
    }
    // The shifted value: "Wait" read as the voice line is 0, and "2" is a word outside the table.
    CStoryEventList list = ReadEvents("PlayVoice 1\nWait 2\nNextStage\n");
    // Fatal, because the next line indexes the first event and an empty list has none.
    ASSERT_EQ(list.count, 1u);
    EXPECT_EQ(Describe(list.events[0]), "8 actor=1 value=0");
    FreeStoryEvents(&list);
}

// One reader and one list serve both files: loading the second text replaces the reader's input,
// while the list keeps the first file's events and takes the new ones after them.
TEST(StoryEventsTest, FilesAppendToOneList) {
    CTokenReader r;
    CStoryEventList list{};
    const std::string first =
        MakeStoryEventFile({StoryEvent("Wait", {1}), StoryEvent("BattleStart"), StoryEvent("NextStage")});
    const std::string second =
        MakeStoryEventFile({StoryEvent("FilterSepia"), StoryEvent("BattleStart"), StoryEvent("NextStage")});
    ASSERT_TRUE(r.LoadMemory(first.data(), uint32_t(first.size())));
    ReadStoryEvents(&r, &list);
    ASSERT_TRUE(r.LoadMemory(second.data(), uint32_t(second.size())));
    ReadStoryEvents(&r, &list);
    EXPECT_EQ(Operations(list), (std::vector<uint32_t>{27, 28, 29, 20, 28, 29}));
    // Growing keeps every record in place.
    for (int i = 0; i < 100; ++i)
        ASSERT_TRUE(AppendStoryEvent(&list, CStoryEvent{STORY_BATTLE_START, {nullptr}}));
    // Six events from the two files and the hundred appended above.
    EXPECT_EQ(list.count, 106u);
    // Event 0 came from the first file and event 3, the FilterSepia, is the first of the second.
    // Reading both through their pointers shows that growth lost neither file's records.
    EXPECT_EQ(list.events[0].args.value->value, 1.0f);
    EXPECT_EQ(list.events[3].args.filter->kind, 1u);
    FreeStoryEvents(&list);
    // Freeing also resets the list to empty, so no dangling pointer stays behind in it.
    EXPECT_EQ(list.count, 0u);
    EXPECT_EQ(list.events, nullptr);
}

TEST(StoryEventsTest, EveryStageGetsAnEnd) {
    struct Row {
        const char* what;
        std::vector<uint32_t> operations;
        uint32_t stages;
        std::vector<uint32_t> closed;
    };
    // Each stage needs a battle (28) and then an end (29), and the closing adds just what is
    // lacking. {28, 29, 4} for two stages has one stage complete and an event of the second, so 28
    // and 29 are added. No events for two stages give both pairs. Surplus ends are left in place.
    const Row rows[] = {
        {"a whole list", {27, 28, 27, 29}, 1, {27, 28, 27, 29}},
        {"the last stage without its end", {28, 29, 4, 28, 4}, 2, {28, 29, 4, 28, 4, 29}},
        {"the last stage without its battle", {28, 29, 4}, 2, {28, 29, 4, 28, 29}},
        {"stages without events", {}, 2, {28, 29, 28, 29}},
        {"one file for two stages", {28, 29, 28, 29}, 2, {28, 29, 28, 29}},
        {"more ends than stages", {28, 29, 28, 29}, 1, {28, 29, 28, 29}},
    };
    for (const Row& row : rows) {
        CStoryEventList list{};
        for (uint32_t op : row.operations)
            AppendStoryEvent(&list, CStoryEvent{op, {nullptr}});
        // The return value is the number of events added: six closed less five given is 1 in the
        // second row, and 0 where the list was already whole.
        EXPECT_EQ(CloseStoryEventList(&list, row.stages), row.closed.size() - row.operations.size())
            << row.what;
        EXPECT_EQ(Operations(list), row.closed) << row.what;
        FreeStoryEvents(&list);
    }
}
