// The head of a mission file: quoted caption, scoring kind, five quoted detail texts.
#include "modes/mission_file_head.h"
#include "engine/token_reader.h"

#include <cstdlib>

int ReadMissionRecord(CTokenReader* reader, CMissionInfo* info) {
    if (!reader || !info) return 0;
    FreeMissionInfo(info);
    reader->SetSeparators(" \r\n\t,;()");
    info->caption = reader->ReadQuotedString();
    info->scoringKind = uint8_t(reader->ReadByte());
    for (char*& text : info->detailTexts)
        text = reader->ReadQuotedString();
    return 1;
}

void FreeMissionInfo(CMissionInfo* info) {
    if (!info) return;
    free(info->caption);
    info->caption = nullptr;
    for (char*& text : info->detailTexts) {
        free(text);
        text = nullptr;
    }
}
