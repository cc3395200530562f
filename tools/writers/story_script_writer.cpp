// Story scripts and event files.
#include "tools/writers/story_script_writer.h"
#include "tools/writers/token_text_writer.h"

#include <utility>

// hasText stays at its default of false, so MakeStoryEventFile adds no quotes to the line.
TestStoryEvent StoryEvent(const std::string& word, std::vector<double> numbers) {
    TestStoryEvent e;
    e.word = word;
    e.numbers = std::move(numbers);
    return e;
}

TestStoryEvent StoryTextEvent(const std::string& word, std::vector<double> numbers, const std::string& text) {
    TestStoryEvent e = StoryEvent(word, std::move(numbers));
    // Set for an empty text too, so the line still ends with a pair of quotes.
    e.hasText = true;
    e.text = text;
    return e;
}

// The word A with the numbers 1 and 2.5 and the text hi becomes the line A 1 2.5 "hi".
std::string MakeStoryEventFile(const std::vector<TestStoryEvent>& events) {
    std::string out;
    for (const TestStoryEvent& e : events) {
        out += e.word;
        for (double n : e.numbers)
            out += " " + TextNumber(n);
        if (e.hasText) out += " " + QuotedText(e.text);
        out += "\r\n";
    }
    return out;
}

namespace {
std::string Vector(const float v[3]) {
    return TextNumber(v[0]) + " " + TextNumber(v[1]) + " " + TextNumber(v[2]);
}

// A negative value means not set and gives way to the real number of items; 0 or more is written
// as it is. With three fighters, -1 gives 3 and 0 gives 0.
std::string Count(int value, size_t fallback) {
    return TextNumber(value < 0 ? double(fallback) : double(value));
}

// Writes 27 numbers on one bracketed line: seven integers, six vectors of three and the two motion
// numbers, each after its pair of vectors.
std::string Entry(const TestStoryEntry& e) {
    std::string out = "  (";
    for (int n : {e.chara, e.team, e.colour, e.mpRegen, e.burstGain, e.damageTaken, e.comLevel})
        out += TextNumber(n) + " ";
    out += " " + Vector(e.start) + "  " + Vector(e.startFacing);
    out += "  " + Vector(e.pre) + "  " + Vector(e.preFacing) + " " + TextNumber(e.preMotion);
    out += "  " + Vector(e.post) + "  " + Vector(e.postFacing) + " " + TextNumber(e.postMotion) + ")\r\n";
    return out;
}

// The count comes before the lines, so an empty list gives the word, 0 and nothing more.
std::string Texts(const char* word, const std::vector<std::string>& lines) {
    std::string out = std::string(word) + " " + TextNumber(double(lines.size())) + "\r\n";
    for (const std::string& line : lines)
        out += "  " + QuotedText(line) + "\r\n";
    return out;
}

// The conditions have no count of their own, unlike the variants; each is set apart by its
// brackets. Every variant is a full stage body in braces.
std::string CaseBody(const TestStoryCase& c) {
    std::string out = "  " + Count(c.variantCount, c.variants.size()) + "\r\n";
    for (const TestStoryCondition& k : c.conditions) {
        out += "  (" + k.word + " " + k.test + " " + TextNumber(k.chara);
        // The colon goes before each choice but the first, so 1, 2 and 3 come out as 1 :2 :3.
        for (size_t i = 0; i < k.choices.size(); ++i)
            out += (i ? " :" : "  ") + TextNumber(k.choices[i]);
        out += ")\r\n";
    }
    for (const TestStoryStage& v : c.variants)
        out += "  {\r\n" + MakeStoryStageBody(v) + "  }\r\n";
    return out;
}
} // namespace

// Serves plain battles and the variants of a case alike, so the braces around the body are left to
// the caller.
std::string MakeStoryStageBody(const TestStoryStage& s) {
    std::string out = "  " + QuotedText(s.eventFile) + "\r\n ";
    // All four captions are written, empty ones as a pair of quotes, which keeps the number of
    // texts fixed.
    for (const std::string& caption : s.captions)
        out += " " + QuotedText(caption);
    // Ten values on one line, three of them counts that fall back to the number of fighters.
    out += "\r\n  " + Count(s.fighterCount, s.fighters.size()) + " " +
           Count(s.fieldCount, s.fighters.size()) + " " + TextNumber(s.stageId) + " " +
           TextNumber(s.battleMusic) + " " + TextNumber(s.titleImage) + "   " + TextNumber(s.reserveRule) +
           " " + TextNumber(s.targetFighter) + " " + TextNumber(s.livesPerTeam) + "   " +
           TextNumber(s.timeLimit) + " " + Count(s.activeAtStart, s.fighters.size()) + "\r\n";
    // Follows the list itself, not fighterCount, so a stored count can disagree with the entries.
    for (const TestStoryEntry& e : s.fighters)
        out += Entry(e);
    return out;
}

TestStorySection StoryPrologue(std::vector<std::string> lines) {
    TestStorySection s;
    s.kind = TestStorySection::PROLOGUE;
    s.lines = std::move(lines);
    return s;
}

TestStorySection StoryEnding(std::vector<std::string> lines) {
    TestStorySection s;
    s.kind = TestStorySection::ENDING;
    s.lines = std::move(lines);
    return s;
}

TestStorySection StoryBattle(TestStoryStage stage) {
    TestStorySection s;
    s.kind = TestStorySection::BATTLE;
    s.stage = std::move(stage);
    return s;
}

TestStorySection StoryCase(TestStoryCase cases) {
    TestStorySection s;
    s.kind = TestStorySection::CASE;
    s.cases = std::move(cases);
    return s;
}

TestStorySection StoryWord(const std::string& word) {
    TestStorySection s;
    s.kind = TestStorySection::WORD;
    s.word = word;
    return s;
}

std::string MakeStoryScript(const TestStoryScript& script) {
    size_t battles = 0;
    // A case counts as one battle however many variants it has; the other kinds of section add
    // nothing.
    for (const TestStorySection& s : script.sections)
        battles += s.kind == TestStorySection::BATTLE || s.kind == TestStorySection::CASE;
    std::string out = Count(script.stageCount, battles) + "\r\n";
    out += QuotedText(script.pictureA) + " " + QuotedText(script.pictureB) + "\r\n";
    out += QuotedText(script.music) + " " + TextNumber(script.musicLoopStart) + "\r\n";
    out += TextNumber(double(script.excluded.size()));
    for (int id : script.excluded)
        out += " " + TextNumber(id);
    out += "\r\n";
    for (const TestStorySection& s : script.sections) {
        // The kind decides which member is read; whatever the other members hold is not written.
        switch (s.kind) {
        case TestStorySection::PROLOGUE:
            out += Texts("Prologue", s.lines);
            break;
        case TestStorySection::ENDING:
            out += Texts("Ending", s.lines);
            break;
        case TestStorySection::BATTLE:
            out += "BattleOption {\r\n" + MakeStoryStageBody(s.stage) + "}\r\n";
            break;
        case TestStorySection::CASE:
            out += "BattleCaseOption {\r\n" + CaseBody(s.cases) + "}\r\n";
            break;
        case TestStorySection::WORD:
            out += s.word + "\r\n";
            break;
        }
    }
    return out;
}
