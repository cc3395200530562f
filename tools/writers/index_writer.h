// Index files, character and stage files and mission file heads.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A 260-byte name field: the name NUL-padded; a name of 260 characters fills it without a NUL.
std::string MakeNameField(const std::string& name);

std::string MakeCharaUnity(const std::vector<std::string>& files, uint8_t selectable = 0, uint8_t story = 0,
                           uint16_t version = 293);
std::string MakeStageUnity(const std::vector<std::string>& files, uint8_t selectable = 0,
                           uint16_t version = 293);
std::string MakeMissionUnity(const std::vector<std::string>& entries, uint16_t version = 289);

// A whole character file with every list empty and no parts.
std::string MakeCharaFile(const std::string& characterName, const std::string& modelFile,
                          uint8_t rosterIndex = 0);
// A whole stage file with no objects.
std::string MakeStageFile(const std::string& modelFile, const std::string& collisionFile = "",
                          uint32_t collisionFlag = 0);

struct MissionHead {
    std::string caption;
    int scoringKind;
    std::string details[5];
};
// The quoted caption, the kind and the five quoted detail texts, one per line.
std::string MakeMissionHead(const MissionHead& head);
