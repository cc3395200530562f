// Story scripts and event files as text, for the sample content and the tests. Every value
// is written as given (motion numbers, ids and counts as the file holds them), so a test can
// write what a damaged file holds too.
#pragma once

#include <string>
#include <vector>

// One event: its word, its numbers in text order and, for TextOut and TimeTextOut, the text
// after them.
struct TestStoryEvent {
    std::string word;
    std::vector<double> numbers;
    bool hasText = false;
    std::string text;
};
TestStoryEvent StoryEvent(const std::string& word, std::vector<double> numbers = {});
TestStoryEvent StoryTextEvent(const std::string& word, std::vector<double> numbers, const std::string& text);
// One event a line, ending with a line break.
std::string MakeStoryEventFile(const std::vector<TestStoryEvent>& events);

// One fighter of a stage, its fifteen values in text order.
struct TestStoryEntry {
    int chara = 0;
    int team = 0;
    int colour = 0;
    int mpRegen = 1;
    int burstGain = 1;
    int damageTaken = 5;
    int comLevel = 0;
    float start[3] = {};
    float startFacing[3] = {};
    float pre[3] = {};
    float preFacing[3] = {};
    int preMotion = 0;
    float post[3] = {};
    float postFacing[3] = {};
    int postMotion = 0;
};

// A stage body; the counts left at -1 are written as the number of fighters.
struct TestStoryStage {
    std::string eventFile; // empty: an empty text, the stage names no event file
    std::string captions[4];
    int fighterCount = -1;
    int fieldCount = -1;
    int stageId = 0;
    int battleMusic = 0;
    int titleImage = 0;
    int reserveRule = 0;
    int targetFighter = 0;
    int livesPerTeam = 0;
    float timeLimit = 200.0f;
    int activeAtStart = -1;
    std::vector<TestStoryEntry> fighters;
};

// One condition of a conditional stage: "(word test chara choice :choice ...)".
struct TestStoryCondition {
    std::string word = "PrevStageChara";
    std::string test = "==";
    int chara = 0;
    std::vector<int> choices;
};

struct TestStoryCase {
    int variantCount = -1; // -1: the number of variants
    std::vector<TestStoryCondition> conditions;
    std::vector<TestStoryStage> variants;
};

struct TestStorySection {
    enum Kind { PROLOGUE, ENDING, BATTLE, CASE, WORD } kind = WORD;
    std::vector<std::string> lines; // prologue and ending texts
    TestStoryStage stage;
    TestStoryCase cases;
    std::string word; // a bare word at the section level
};
TestStorySection StoryPrologue(std::vector<std::string> lines);
TestStorySection StoryEnding(std::vector<std::string> lines);
TestStorySection StoryBattle(TestStoryStage stage);
TestStorySection StoryCase(TestStoryCase cases);
TestStorySection StoryWord(const std::string& word);

struct TestStoryScript {
    int stageCount = -1; // -1: the number of battle sections
    std::string pictureA = "Texture\\Story\\CardBack.dds";
    std::string pictureB = "Texture\\Story\\CardTitle.dds";
    std::string music = "Sound\\Story\\Bgm_Stage.ogg";
    float musicLoopStart = 0.0f;
    std::vector<int> excluded;
    std::vector<TestStorySection> sections;
};
// The script's head and sections, ending with a line break.
std::string MakeStoryScript(const TestStoryScript& script);
std::string MakeStoryStageBody(const TestStoryStage& stage);
