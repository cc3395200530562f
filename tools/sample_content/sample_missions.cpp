// The sample missions: one of each scoring kind the mission mode needs, a crowd battle
// among them, each with its normal battle and the easier one it offers after four failures.
#include "tools/sample_content/sample_modes.h"
#include "tools/writers/mission_file_writer.h"

#include <cstdio>
#include <string>

namespace {
// Characters and stages as missions of the first thirty name them: ids below 5 and 4 read
// unchanged.
TestMissionEntry Fighter(int chara, int team, float x, float z, int level = 1) {
    TestMissionEntry e;
    e.chara = chara;
    e.team = team;
    e.comLevel = level;
    e.start[0] = x;
    e.start[2] = z;
    e.facing[1] = z < 0 ? 0.0f : 180.0f;
    return e;
}

// The player (character 0) and `enemies` computer fighters on team 1 in a row across the
// far side.
TestMissionBlock Battle(int kind, int enemies, int level, int stage, int music) {
    TestMissionBlock b;
    b.scoringKind = kind;
    b.stageId = stage;
    b.music = music;
    b.entries.push_back(Fighter(0, 0, 0, -20, 0));
    for (int i = 0; i < enemies; ++i)
        b.entries.push_back(
            Fighter(1 + i % 4, 1, float(i % 8) * 8.0f - 28.0f, 20.0f + float(i / 8) * 8.0f, level));
    return b;
}

void Ranks(TestMissionBlock* b, double r0, double r1, double r2, double r3, double r4) {
    const double r[5] = {r0, r1, r2, r3, r4};
    for (int i = 0; i < 5; ++i)
        b->ranks[i] = r[i];
}

struct Mission {
    MissionHead head;
    TestMissionBlock normal;
    TestMissionBlock easier;
};

Mission Make(const char* title, int kind, const char* content, const char* limit, const char* enemies,
             const char* scoring, TestMissionBlock normal, TestMissionBlock easier) {
    return Mission{MissionHead{title, kind, {content, "Sample 01", limit, enemies, scoring}}, normal, easier};
}
} // namespace

SampleTextEntries MakeSampleMissions() {
    std::vector<Mission> missions;
    {
        TestMissionBlock n = Battle(0, 1, 2, 0, 3), e = Battle(0, 1, 0, 0, 3);
        missions.push_back(
            Make("First duel", 0, "Defeat one opponent", "3:00", "One fighter", "Clear time", n, e));
    }
    {
        // Sixteen on the field at once: the crowd placement.
        TestMissionBlock n = Battle(0, 15, 0, 1, 4), e = Battle(0, 10, 0, 1, 4);
        n.timeLimit = e.timeLimit = 300;
        n.onField = 16;
        e.onField = 11;
        Ranks(&n, 240, 200, 150, 100, 50);
        Ranks(&e, 240, 200, 150, 100, 50);
        missions.push_back(
            Make("Crowd", 0, "Defeat the whole crowd", "5:00", "Fifteen fighters", "Clear time", n, e));
    }
    {
        // Three on the field, the others come in as fighters fall.
        TestMissionBlock n = Battle(1, 8, 1, 2, 5), e = Battle(1, 8, 0, 2, 5);
        n.onField = e.onField = 3;
        Ranks(&n, 8, 6, 4, 2, 1);
        Ranks(&e, 8, 6, 4, 2, 1);
        missions.push_back(Make("Many foes", 1, "Defeat as many as you can", "3:00", "Eight fighters",
                                "Fighters defeated", n, e));
    }
    {
        // One target object; the player starts without a target.
        TestMissionBlock n = Battle(2, 1, 0, 3, 6), e = Battle(2, 1, 0, 3, 6);
        n.targetCount = e.targetCount = 1;
        n.targetOption = e.targetOption = 0;
        n.entries[0].actionLocks = e.entries[0].actionLocks = 131072;
        Ranks(&n, 150, 120, 90, 60, 30);
        Ranks(&e, 120, 90, 60, 30, 10);
        missions.push_back(Make("Target", 2, "Destroy the target", "3:00", "One guard", "Clear time", n, e));
    }
    {
        TestMissionBlock n = Battle(3, 1, 1, 0, 7), e = Battle(3, 1, 0, 0, 7);
        n.targetCount = 5;
        e.targetCount = 3;
        missions.push_back(Make("First skill", 3, "Land the first skill five times", "3:00", "One fighter",
                                "Clear time", n, e));
    }
    {
        // The player starts at a sixth of its health.
        TestMissionBlock n = Battle(6, 2, 1, 1, 8), e = Battle(6, 1, 1, 1, 8);
        n.entries[0].actionLocks = 64388;
        Ranks(&n, 90, 75, 50, 25, 1);
        Ranks(&e, 90, 75, 50, 25, 1);
        missions.push_back(
            Make("Endure", 6, "Survive with little health", "3:00", "Two fighters", "Health left", n, e));
    }
    {
        TestMissionBlock n = Battle(7, 2, 3, 2, 9), e = Battle(7, 1, 2, 2, 9);
        Ranks(&n, 10, 7, 5, 3, 1);
        Ranks(&e, 8, 5, 3, 2, 1);
        missions.push_back(
            Make("Reflect", 7, "Reflect the shots back", "3:00", "Two fighters", "Reflections", n, e));
    }
    {
        // Fighter 1 is the escort on the player's team; one enemy waits apart from the field.
        TestMissionBlock n = Battle(8, 3, 1, 3, 10), e = Battle(8, 2, 0, 3, 10);
        n.entries[1].team = e.entries[1].team = 0;
        n.entries[1].start[2] = e.entries[1].start[2] = -25;
        n.entries[3].actionLocks = 2097152;
        Ranks(&n, 90, 70, 50, 30, 1);
        Ranks(&e, 80, 60, 40, 20, 1);
        missions.push_back(Make("Escort", 8, "Keep your companion standing", "3:00", "Two fighters",
                                "Companion's health", n, e));
    }
    {
        TestMissionBlock n = Battle(10, 1, 2, 0, 11), e = Battle(10, 1, 0, 0, 11);
        Ranks(&n, 8, 6, 4, 2, 1);
        Ranks(&e, 6, 4, 3, 2, 1);
        missions.push_back(Make("Skill count", 10, "Land the first skill as often as you can", "3:00",
                                "One fighter", "Skill hits", n, e));
    }
    SampleTextEntries out;
    for (size_t i = 0; i < missions.size(); ++i) {
        char name[40];
        snprintf(name, sizeof name, "Mission\\Mission%02u.txt", unsigned(i + 1));
        missions[i].head.caption = std::to_string(i + 1) + ". " + missions[i].head.caption;
        out.push_back({name, MakeMissionFile(missions[i].head, {missions[i].normal, missions[i].easier})});
    }
    return out;
}
