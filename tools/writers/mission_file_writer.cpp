// Mission files.
#include "tools/writers/mission_file_writer.h"
#include "tools/writers/token_text_writer.h"

namespace {
std::string Vector(const float v[3]) {
    return TextNumber(v[0]) + " " + TextNumber(v[1]) + " " + TextNumber(v[2]);
}
} // namespace

// Any negative entryCount or onField is replaced by the real number of entries; other values go
// out unchecked, so a block can disagree with its entries. With three entries, entryCount -1 and
// onField 2, the first line starts with 3 and has 2 as its sixth value.
std::string MakeMissionBlock(const TestMissionBlock& b) {
    const double entries = double(b.entries.size());
    std::string out = "{\r\n  " + TextNumber(b.entryCount < 0 ? entries : b.entryCount) + " " +
                      TextNumber(b.stageId) + " " + TextNumber(b.music) + " " + TextNumber(b.scoringKind) +
                      " " + TextNumber(b.timeLimit) + " " + TextNumber(b.onField < 0 ? entries : b.onField) +
                      " " + TextNumber(b.targetCount) + " " + TextNumber(b.targetOption) + "\r\n ";
    for (double rank : b.ranks)
        out += " " + TextNumber(rank);
    out += "\r\n";
    for (const TestMissionEntry& e : b.entries) {
        out += "  (";
        for (int n :
             {e.chara, e.team, e.colour, e.training, e.mpRegen, e.burstGain, e.damageTaken, e.comLevel})
            out += TextNumber(n) + " ";
        // The ninth value is a double, so it stays out of the int list above. Each int brought its
        // own trailing space, so no separator is needed before it.
        out += TextNumber(e.actionLocks) + "  " + Vector(e.start) + "  " + Vector(e.facing) + ")\r\n";
    }
    return out + "}\r\n";
}

std::string MakeMissionFile(const MissionHead& head, const std::vector<TestMissionBlock>& blocks) {
    std::string out = MakeMissionHead(head);
    for (const TestMissionBlock& b : blocks)
        out += MakeMissionBlock(b);
    return out;
}
