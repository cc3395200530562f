// Skill routines run in a battle on the sample data: the skill routines installed, a fighter of
// a sample character that stands for a roster entry, an opponent that stands, guards or is not
// there, and a skill started and held the way the pad does it, then run to its end.
#pragma once

#include "fighter/player_chara.h"
#include "tests/support/battle_fixture.h"

#include <cstdint>
#include <string>
#include <vector>

enum SkillOpponent : uint8_t {
    OPPONENT_NONE,
    OPPONENT_STANDING,
    OPPONENT_GUARDING,
};

// Which skill button: table A slots 0 to 2 or table B slots 0 and 1, held for that long first
// (0: pressed and let go at once).
struct SkillStart {
    uint8_t table;
    uint8_t slot;
    float holdSeconds;
};

// What a skill did, as a player would see it.
struct SkillRun {
    bool started = false;          // the start was taken
    bool ended = false;            // the skill state was left within the bound
    float seconds = 0;             // from the start to the end (or the bound)
    std::vector<uint8_t> shots;    // the types of the shots made, in order
    std::vector<float> shotTimes;  // and when each was made (seconds from the start)
    std::vector<uint16_t> effects; // the effects spawned, in order
    float quake = 0;               // the largest quake of the stage seen
    uint8_t darkness = 0;          // the darkest the stage was
    bool camera = false;           // the skill camera was on at some frame
};

class SkillBattle : public BattleFixture {
  protected:
    // Stage 0 loaded, the routines installed.
    void SetUp() override;
    // The routine table emptied again.
    void TearDown() override;

    // A fresh battle on stage 0 in the same test: the fighters, shots and effects of the last one
    // gone, the generator seeded again.
    void NewBattle();
    // The fighter in slot 0, team 0, with the training rules (gauges full).
    CPlayerChara* AddSkillUser(uint32_t record);
    // The opponent in slot 1, team 1 (record 2), each the other's target; null for none.
    CChara* AddOpponent(SkillOpponent kind, uint32_t record = 2);
    // Presses the skill's button and holds it for its time, lets go, and steps frames until the
    // fighter has left the skill (and its charge) or bound seconds have passed.
    SkillRun RunSkill(CChara* f, const SkillStart& start, float boundSeconds);
    // "" when the skill's end left nothing behind: the skill's effect slots (5 to 24) empty, no
    // looped sound, the stage light, the chase camera back, nothing non-finite; else what is left.
    static std::string CleanEnd(CChara* f);
    // A fresh battle with the fighter of the record (`user`) and the opponent (`opponent`).
    void BeginBattle(uint32_t record, SkillOpponent against);
    // The shots the fighter made in the last run, as a host sent them.
    std::vector<SentEvent> ShotsBy(const CChara* f) const;
    // Those of one type (a shot that lands may leave a blast of its own).
    std::vector<SentEvent> ShotsBy(const CChara* f, uint8_t type) const;
    // How many events of the kind naming the id the fighter sent in the last run.
    size_t CountBy(const CChara* f, uint8_t kind, uint16_t id) const;
    // How often id is among the ids.
    static size_t CountOf(const std::vector<uint16_t>& ids, uint16_t id);
    // Puts t distance ahead of f, facing f (or facing the way f faces), its pose updated.
    static void PlaceAhead(CChara* f, CChara* t, float distance, bool facingAway = false);
    // The hold broken from outside: both links cleared, the held fighter free again.
    static void BreakHold(CChara* holder);

    CPlayerChara* user = nullptr;
    CChara* opponent = nullptr;

    SkillOpponent opponentKind = OPPONENT_NONE;
    // Called after every frame of RunSkill (to watch the fighters while the skill runs).
    std::function<void()> eachFrame;
};

// The skills of one sample character: f its fighter, t the opponent (null for none).
template <uint32_t Record> struct CharacterSkills : SkillBattle {
    CPlayerChara*& f = user;
    CChara*& t = opponent;
    // A fresh battle with the character and the opponent.
    void Begin(SkillOpponent against) {
        BeginBattle(Record, against);
        ASSERT_NE(f, nullptr);
    }
    std::vector<SentEvent> Shots(uint8_t type) const { return ShotsBy(f, type); }
};
