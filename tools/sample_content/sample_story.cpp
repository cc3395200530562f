// The sample stories: for each story character a script of three stages, the second chosen
// by who fought in the first, with scenes of texts, voices, walks and camera moves around
// each battle.
#include "modes/story_script.h"
#include "tools/sample_content/sample_modes.h"
#include "tools/writers/story_script_writer.h"

#include <string>

namespace {
const char* const kNames[STORY_SCRIPT_COUNT] = {"Orvela", "Bryn", "Torven", "Dulvey", "Hopsin",
                                                "Yrsa",   "Pwyn", "Zamiro", "Sesi",   "Garro"};

// Characters a random opponent never becomes: the forms and partners past the roster.
std::vector<int> Excluded() {
    std::vector<int> ids;
    for (int id = 16; id < 27; ++id)
        ids.push_back(id);
    return ids;
}

void Set(float v[3], float x, float y, float z) {
    v[0] = x, v[1] = y, v[2] = z;
}

// A fighter facing the centre from z: standing at z for the scene before the battle, at
// z / 2 after it, at 2 z when the battle starts.
TestStoryEntry Fighter(int chara, int team, float x, float z, int level) {
    TestStoryEntry e;
    e.chara = chara;
    e.team = team;
    e.comLevel = level;
    const float yaw = z < 0 ? 0.0f : 180.0f;
    Set(e.start, x, 0, 2 * z);
    Set(e.startFacing, 0, yaw, 0);
    Set(e.pre, x, 0, z);
    Set(e.preFacing, 0, yaw, 0);
    Set(e.post, x, 0, z / 2);
    Set(e.postFacing, 0, yaw, 0);
    return e;
}

TestStoryStage Stage(const std::string& eventFile, int titleImage, int stageId, int music) {
    TestStoryStage s;
    s.eventFile = eventFile;
    s.captions[0] = "Defeat every opponent";
    s.captions[1] = "Win: the other team is down";
    s.captions[2] = "Lose: you are down";
    s.captions[3] = "Time limit: 200 s";
    s.titleImage = titleImage;
    s.stageId = stageId;
    s.battleMusic = music;
    return s;
}

std::string Line(const std::string& speaker, const std::string& text) {
    return speaker + ": " + text;
}

// The camera over the player, a cut to the opponent, the opponent walking in, both taking
// their places, then the battle; after it, a last exchange and the fade to the next stage.
std::vector<TestStoryEvent> Scene(const std::string& player, int playerId, const std::string& opponent,
                                  int opponentId, int stage, bool finale) {
    std::vector<TestStoryEvent> e = {
        StoryEvent("SetCamera", {0, 0, 3, 0, -10, 30, 16, 0, 0}),
        StoryEvent("PlayBGMFade", {6, 0}),
        StoryTextEvent("TimeTextOut", {380, 300, 17, 1.5}, "Stage " + std::to_string(stage)),
        StoryTextEvent("TextOut", {140, 660, double(playerId)}, Line(player, "Someone is waiting here.")),
        StoryEvent("MoveCamera", {1, 0, 3, 0, 10, -40, 14, 0, 1.5}),
        StoryEvent("MoveChara", {1, 0, 0, 8}),
        StoryEvent("PlayVoice", {1, 0}),
        StoryEvent("ChangeFace", {1, 1, 0, 0}),
        StoryTextEvent("TextOut", {140, 660, double(opponentId)}, Line(opponent, "You came at last.")),
        StoryEvent("MoveCharas", {2, 0, 0, 0, -6, 1, 0, 0, 6}),
        StoryEvent("PlaySE", {0, 1}),
        StoryEvent("CreateEffect", {1, 44}),
        StoryEvent("StopBGMFade", {6}),
        StoryEvent("BlackOut", {2}),
        StoryEvent("ColorIn", {2}),
        StoryEvent("BattleStart"),
        StoryEvent("SetCamera", {0, 0, 3, 0, -5, 20, 12, 0, 0}),
        StoryEvent("ChangeAnimation", {0, 0}),
        StoryEvent("PlayVoice", {0, 1}),
        StoryTextEvent("TextOut", {140, 660, double(playerId)}, Line(player, "That settles it.")),
    };
    if (finale) {
        e.push_back(StoryEvent("StartQuake", {1.5}));
        e.push_back(StoryEvent("FilterSepia"));
        e.push_back(StoryTextEvent("TextOut", {140, 660, double(playerId)}, Line(player, "It is over now.")));
        e.push_back(StoryEvent("EndFilter"));
        e.push_back(StoryEvent("WhiteOut", {1}));
    } else {
        e.push_back(StoryEvent("MoveCamera", {0, 0, 4, 0, 30, 180, 20, 0, 2}));
        e.push_back(StoryEvent("Wait", {0.5}));
        e.push_back(StoryEvent("ColorOut", {1, 0, 0, 0}));
    }
    e.push_back(StoryEvent("NextStage"));
    return e;
}
} // namespace

SampleStory MakeSampleStory() {
    SampleStory out;
    out.music = {"Sound\\Story\\Bgm_Prologue.ogg", "Sound\\Story\\Bgm_Story.ogg",
                 "Sound\\Story\\Bgm_Ending.ogg"};
    for (int k = 0; k < STORY_SCRIPT_COUNT; ++k) {
        const std::string name = kNames[k];
        const std::string events = "Data\\Event_" + name + "_";
        // Stage 1 against the next story character, on its home stage.
        const int first = (k + 1) % STORY_SCRIPT_COUNT, ally = (k + 2) % STORY_SCRIPT_COUNT;
        TestStoryStage one = Stage(events + "1.txt", 0, 99, k % 18);
        one.fighters = {Fighter(k, 0, 0, -10, 0), Fighter(first, 1, 0, 10, 1)};
        out.texts.push_back(
            {one.eventFile, MakeStoryEventFile(Scene(name, k, kNames[first], first, 1, false))});

        // Stage 2 asks whether story character k + 5 fought in stage 1: it never has, so the
        // second condition holds and either a random newcomer or that character comes.
        const int partner = (k + 5) % STORY_SCRIPT_COUNT;
        TestStoryCase c;
        TestStoryCondition met, notMet;
        met.chara = partner;
        met.choices = {0};
        notMet.test = "!=";
        notMet.chara = partner;
        notMet.choices = {0, 1};
        c.conditions = {met, notMet};
        TestStoryStage random = Stage(events + "2a.txt", 1, 4, (k + 3) % 18);
        random.fighters = {Fighter(k, 0, 0, -10, 0), Fighter(255, 1, 0, 10, 2)};
        TestStoryStage rival = Stage(events + "2b.txt", 2, 5, (k + 4) % 18);
        rival.fighters = {Fighter(k, 0, 0, -10, 0), Fighter(partner, 1, 0, 10, 2)};
        c.variants = {random, rival};
        out.texts.push_back({random.eventFile, MakeStoryEventFile(Scene(name, k, "Newcomer", 17, 2, false))});
        out.texts.push_back(
            {rival.eventFile, MakeStoryEventFile(Scene(name, k, kNames[partner], partner, 2, false))});

        // Stage 3: the player and an ally against two, on lives.
        TestStoryStage three = Stage(events + "3.txt", 3, 9, (k + 6) % 18);
        three.captions[0] = "Two against two";
        three.reserveRule = 1;
        three.livesPerTeam = 2;
        three.timeLimit = 300;
        three.captions[3] = "Time limit: 300 s";
        three.fighters = {Fighter(k, 0, -4, -10, 0), Fighter(ally, 0, 4, -10, 2),
                          Fighter((k + 3) % STORY_SCRIPT_COUNT, 1, -4, 10, 3),
                          Fighter((k + 4) % STORY_SCRIPT_COUNT, 1, 4, 10, 3)};
        out.texts.push_back({three.eventFile, MakeStoryEventFile(Scene(name, k, kNames[(k + 3) % 10],
                                                                       (k + 3) % 10, 3, true))});

        TestStoryScript script;
        script.pictureA = "Texture\\Story\\StoryCard_" + name + ".dds";
        script.pictureB = "Texture\\Story\\StoryTitle_" + name + ".dds";
        script.music = "Sound\\Story\\Bgm_Stage_" + name + ".ogg";
        script.musicLoopStart = 1.5f;
        script.excluded = Excluded();
        script.sections = {StoryPrologue({"The story of " + name + ".", "Three battles lie ahead.",
                                          "Press the decide button to begin."}),
                           StoryBattle(one), StoryCase(c), StoryBattle(three),
                           StoryEnding({name + " came home.", "The end.", "Thank you for playing."})};
        out.texts.push_back({StoryScriptTable[k], MakeStoryScript(script)});
        out.pictures.push_back(script.pictureA);
        out.pictures.push_back(script.pictureB);
        out.music.push_back(script.music);
    }
    return out;
}
