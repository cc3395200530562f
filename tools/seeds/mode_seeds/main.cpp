// Writes story scripts with their event files, event files of every command and mission
// files into the corpus folders of their fuzz targets, among them the damaged shapes the
// readers refuse.
#include "tools/writers/file_bytes.h"
#include "tools/writers/mission_file_writer.h"
#include "tools/writers/story_script_writer.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {
// Composes scripts, event lists and mission blocks in memory, turns them into text through the
// writers and saves them below the corpus folder. Stage supplies the battles of TwoStages and
// Conditional, and Script joins either one to its events; Entry supplies the fighters of Block,
// from which main makes the mission files. For a damaged shape main alters a fresh copy of a good
// script, so the changes do not pile up. A failed write leaves the later ones running but makes
// the exit code 1.
std::vector<TestStoryEvent> EveryCommand() {
    return {StoryTextEvent("TextOut", {40, 620, 3}, "Hello\r\nthere"),
            StoryTextEvent("TimeTextOut", {40, 300, 0, 1.5}, "Timed"),
            StoryEvent("ChangeAnimation", {1, 45}),
            StoryEvent("ChangeFace", {0, 1, 0, 2}),
            StoryEvent("PlayVoice", {1, 2}),
            StoryEvent("PlaySE", {0, 3}),
            StoryEvent("PlayBGM", {6, 12.5}),
            StoryEvent("PlayBGMFade", {6, 0}),
            StoryEvent("StopBGM", {6}),
            StoryEvent("StopBGMFade", {6}),
            StoryEvent("CreateEffect", {1, 44}),
            StoryEvent("StartQuake", {1.5}),
            StoryEvent("ColorOut", {2, 255, 0, 0}),
            StoryEvent("ColorIn", {0.5}),
            StoryEvent("BlackOut", {1}),
            StoryEvent("WhiteOut", {1}),
            StoryEvent("FilterSepia"),
            StoryEvent("FilterMonochrome"),
            StoryEvent("EndFilter"),
            StoryEvent("MoveChara", {1, 0, 0, 10}),
            StoryEvent("MoveCharas", {2, 0, 0, 0, -10, 1, 0, 0, 10}),
            StoryEvent("SetCamera", {0, 1, 3, 0.5, -30, 35, 14, 0, 0}),
            StoryEvent("MoveCamera", {1, -0.2, 3.5, -1.5, 20, -62, 12, 0, 1.43}),
            StoryEvent("Wait", {0.5}),
            StoryEvent("BattleStart"),
            StoryTextEvent("TextOut", {40, 620, 1}, "After"),
            StoryEvent("NextStage")};
}

// The first character is put on team 0 at -20 and the others on team 1 at 20. For {0, 3, 4} that
// gives one against two, with 3 and 4 on the same spot. The pre position keeps the same signs at
// 5, so both sides stay apart there too.
TestStoryStage Stage(const std::string& eventFile, std::vector<int> charas, int stageId) {
    TestStoryStage s;
    s.eventFile = eventFile;
    s.captions[0] = "Rules";
    s.captions[1] = "Win";
    s.stageId = stageId;
    for (size_t i = 0; i < charas.size(); ++i) {
        TestStoryEntry e;
        e.chara = charas[i];
        e.team = i == 0 ? 0 : 1;
        e.start[2] = i == 0 ? -20.0f : 20.0f;
        e.pre[2] = i == 0 ? -5.0f : 5.0f;
        e.preMotion = 43;
        s.fighters.push_back(e);
    }
    return s;
}

// The 0xFF byte marks where the script ends and its events begin within one input. The texts used
// here are plain ASCII, so they do not contain that byte themselves.
std::string Script(const TestStoryScript& s, const std::vector<TestStoryEvent>& events) {
    return MakeStoryScript(s) + "\xFF" + MakeStoryEventFile(events);
}

TestStoryScript TwoStages() {
    TestStoryScript s;
    s.excluded = {11};
    s.sections = {StoryPrologue({"line one", "line two"}), StoryBattle(Stage("Data\\Ev_1.txt", {0, 255}, 99)),
                  StoryBattle(Stage("Data\\Ev_2.txt", {0, 3, 4}, 2)), StoryEnding({"the end"})};
    return s;
}

// The first battle includes character 5, which both conditions of the following case name. One
// condition keeps the default test and accepts two choices, the other uses != with one, so both
// forms appear in the same file.
TestStoryScript Conditional() {
    TestStoryCase c;
    TestStoryCondition fought, not_fought;
    fought.chara = 5;
    fought.choices = {0, 1};
    not_fought.test = "!=";
    not_fought.chara = 5;
    not_fought.choices = {1};
    c.conditions = {fought, not_fought};
    c.variants = {Stage("Data\\Ev_a.txt", {0, 6}, 3), Stage("Data\\Ev_b.txt", {0, 7}, 4)};
    TestStoryScript s;
    s.sections = {StoryBattle(Stage("Data\\Ev_1.txt", {0, 5}, 1)), StoryCase(c)};
    return s;
}

TestMissionEntry Entry(int chara, int team, float z) {
    TestMissionEntry e;
    e.chara = chara;
    e.team = team;
    e.start[2] = z;
    return e;
}

// The first entry stands alone on team 0, and the rest cycle through characters 0 to 4. With 32
// fighters, entry 5 is character 0 again and entry 31 is character 1. A count below 1 still yields
// the first entry.
TestMissionBlock Block(int kind, int fighters) {
    TestMissionBlock b;
    b.scoringKind = kind;
    b.entries.push_back(Entry(0, 0, -20));
    for (int i = 1; i < fighters; ++i)
        b.entries.push_back(Entry(i % 5, 1, 20));
    return b;
}
} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: mode_seeds <corpus folder>\n");
        return 2;
    }
    const std::string dir = std::string(argv[1]) + "/";
    const std::string story = dir + "story_script_fuzz/", events = dir + "story_events_fuzz/",
                      mission = dir + "mission_file_fuzz/";
    bool ok = WriteFileBytes(story + "two_stages.txt", Script(TwoStages(), EveryCommand()));
    ok = WriteFileBytes(story + "conditional.txt", Script(Conditional(), EveryCommand())) && ok;
    // A colon touching the number before it, a section past the stage count, a missing event
    // file and braces inside texts.
    std::string touching = MakeStoryScript(Conditional());
    // This relies on the writer putting a space before the colon: without a match, find returns
    // npos and replace throws.
    touching.replace(touching.find("0 :1"), 4, "0:1");
    ok = WriteFileBytes(story + "colon_touching.txt",
                        touching + "\xFF" + MakeStoryEventFile(EveryCommand())) &&
         ok;
    TestStoryScript extra = TwoStages();
    // TwoStages holds two battles, so the second lies past this count.
    extra.stageCount = 1;
    ok = WriteFileBytes(story + "extra_stage.txt", Script(extra, EveryCommand())) && ok;
    TestStoryScript gone = TwoStages();
    // Section 0 is the prologue, so index 2 is the second battle. Only the name in the script
    // changes; the appended events stay the same.
    gone.sections[2].stage.eventFile = "Gone\\Ev_2.txt";
    ok = WriteFileBytes(story + "missing_events.txt", Script(gone, EveryCommand())) && ok;
    TestStoryScript braces = Conditional();
    braces.sections[1].cases.variants[0].captions[0] = "a } b { c";
    ok = WriteFileBytes(story + "braces_in_texts.txt", Script(braces, EveryCommand())) && ok;

    ok = WriteFileBytes(events + "every_command.txt", "\x02" + MakeStoryEventFile(EveryCommand())) && ok;
    ok = WriteFileBytes(events + "unclosed.txt",
                        "\x03" + MakeStoryEventFile({StoryEvent("Wait", {1}), StoryEvent("BattleStart")})) &&
         ok;

    const MissionHead head{"Sample", 0, {"content", "fighter", "3:00", "enemies", "time"}};
    for (int kind : {0, 1, 2, 7}) {
        const std::string name = mission + "kind" + std::to_string(kind) + ".txt";
        ok = WriteFileBytes(name, "\x01" + MakeMissionFile(head, {Block(kind, 3), Block(kind, 2)})) && ok;
    }
    ok =
        WriteFileBytes(mission + "crowd.txt", "\x02" + MakeMissionFile(head, {Block(0, 32), Block(0, 16)})) &&
        ok;
    // The leading zero byte needs this constructor, because a "\0" literal would be taken as an
    // empty C string and add nothing.
    ok = WriteFileBytes(mission + "one_block.txt",
                        std::string(1, '\0') + MakeMissionFile(head, {Block(1, 2)})) &&
         ok;
    const MissionHead braced{"{Boss}", 0, {"}", "{", "", "", "x } y"}};
    ok = WriteFileBytes(mission + "head_braces.txt",
                        "\x03" + MakeMissionFile(braced, {Block(2, 2), Block(2, 2)})) &&
         ok;
    return ok ? 0 : 1;
}
