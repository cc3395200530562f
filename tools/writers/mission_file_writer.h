// Mission files as text: the head and the battle blocks, every value written as given (ids in
// the numbering the mission's index reads them by).
#pragma once

#include "tools/writers/index_writer.h"

#include <cstdint>
#include <string>
#include <vector>

struct TestMissionEntry {
    int chara = 0;
    int team = 0;
    int colour = 0;
    int training = 0;
    int mpRegen = 1;
    int burstGain = 1;
    int damageTaken = 5;
    int comLevel = 0;
    double actionLocks = 0;
    float start[3] = {};
    float facing[3] = {};
};

// One battle block; counts left at -1 are written as the number of entries.
struct TestMissionBlock {
    int entryCount = -1;
    int stageId = 0;
    int music = 0;
    int scoringKind = 0;
    float timeLimit = 180.0f;
    int onField = -1;
    int targetCount = 0;
    int targetOption = 0;
    double ranks[5] = {150, 120, 90, 60, 30};
    std::vector<TestMissionEntry> entries;
};

// "{", the block's values and its entries, "}".
std::string MakeMissionBlock(const TestMissionBlock& block);
// The head, then each block in order.
std::string MakeMissionFile(const MissionHead& head, const std::vector<TestMissionBlock>& blocks);
