// The table of live fighters behind fighter links.
#include "fighter/chara_link.h"
#include "fighter/chara.h"

#include <vector>

namespace {
struct LiveFighter {
    CChara* fighter; // null while the entry is free
    uint32_t generation;
};
std::vector<LiveFighter> LiveFighters;
std::vector<uint32_t> FreeEntries;
// Grows with each registration, whichever entry is used, and skips 0, which means no fighter.
uint32_t NextGeneration = 1;
uint32_t LiveCount = 0;
} // namespace

// Reuses the entry freed last. If entry 0 held generation 1 and is refilled with generation 2, an
// old link {0, 1} no longer matches and reads null.
uint32_t RegisterFighter(CChara* fighter, uint32_t* generation) {
    uint32_t index;
    if (!FreeEntries.empty()) {
        index = FreeEntries.back();
        FreeEntries.pop_back();
    } else {
        index = uint32_t(LiveFighters.size());
        LiveFighters.push_back({nullptr, 0});
    }
    if (NextGeneration == 0) NextGeneration = 1;
    LiveFighters[index] = {fighter, NextGeneration++};
    *generation = LiveFighters[index].generation;
    ++LiveCount;
    return index;
}

void UnregisterFighter(uint32_t index) {
    // A repeated call stops here; otherwise the index would be listed free twice and handed to two
    // fighters.
    if (index >= LiveFighters.size() || !LiveFighters[index].fighter) return;
    LiveFighters[index] = {nullptr, 0};
    FreeEntries.push_back(index);
    --LiveCount;
}

uint32_t CountLiveFighters() {
    return LiveCount;
}

CCharaLink::CCharaLink(CChara* fighter) : index(0), generation(0) {
    *this = fighter;
}

CChara* CCharaLink::Get() const {
    if (generation == 0 || index >= LiveFighters.size()) return nullptr;
    const LiveFighter& e = LiveFighters[index];
    return e.generation == generation ? e.fighter : nullptr;
}

// Reads the fighter's own index and generation, so the pointer must still be valid here. Index 0
// is a real entry; generation 0 alone marks the empty link.
CCharaLink& CCharaLink::operator=(CChara* fighter) {
    index = fighter ? fighter->linkIndex : 0;
    generation = fighter ? fighter->linkGeneration : 0;
    return *this;
}
