// A reference from one record to a fighter that may end before the record does (a target, a
// holder, a shot's owner): it names the fighter by its entry in the table of live fighters
// and a generation, so it reads as null once that fighter has been destroyed.
#pragma once

#include <cstdint>

struct CChara;

struct CCharaLink {
    uint32_t index;
    uint32_t generation; // 0 names no fighter

    CCharaLink() : index(0), generation(0) {}
    // Implicit both ways, so a link reads and is assigned like the pointer it stands for.
    CCharaLink(CChara* fighter);
    CCharaLink& operator=(CChara* fighter);
    CChara* Get() const;
    operator CChara*() const { return Get(); }
    CChara* operator->() const { return Get(); }
};

// The table of live fighters: every constructed fighter has an entry until its destructor.
uint32_t RegisterFighter(CChara* fighter, uint32_t* generation);
void UnregisterFighter(uint32_t index);
// Live fighters, children and reserve fighters included.
uint32_t CountLiveFighters();
