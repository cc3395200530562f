// One mission of the mission list, and the reader of the head of a mission file.
#pragma once

#include <cstdint>

struct CTokenReader;

enum { MISSION_FILE_NAME_SIZE = 260, MISSION_DETAIL_COUNT = 5 };

struct CMissionInfo {
    char fileName[MISSION_FILE_NAME_SIZE]; // entry of the mission pack
    char* caption;                         // owned; null when missing
    uint8_t scoringKind;
    char* detailTexts[MISSION_DETAIL_COUNT]; // owned; null when missing
};

// Reads the caption, the scoring kind and the five detail texts; 0 for a null record.
int ReadMissionRecord(CTokenReader* reader, CMissionInfo* info);
// Frees the record's texts.
void FreeMissionInfo(CMissionInfo* info);
