// The character, stage and mission indexes of the Data folder, read once at start-up into
// the game profile.
#pragma once

#include <cstdint>

struct CCharaRecord;
struct CStage;

enum : uint16_t { CHARA_UNITY_VERSION = 293, STAGE_UNITY_VERSION = 293, MISSION_UNITY_VERSION = 289 };
enum { UNITY_NAME_SIZE = 260 };

extern const char CharaUnityPath[];
extern const char StageUnityPath[];
extern const char MissionUnityPath[];

// Each reads its index and every file it names, in index order; 1, or 0 at the first failure
// (the index or a file it names missing, a wrong version, a short or damaged index), in which
// case the profile is left as it was.
int LoadCharaUnity();
int LoadStageUnity();
// Mission file heads come from the mission pack, which must be open.
int LoadMissionUnity();

// Frees the three indexes' tables (characters, stages, then missions) and their counts.
void ReleaseIndexFiles();
