// One emitter written by the .efc writer and read back through the game's reader.
#pragma once

#include "battle/effect_file.h"
#include "tools/writers/efc_writer.h"

struct ParsedEmitter {
    CEffectData data{};
    // parsed is false when the reader refused the file.
    bool parsed = false;
    explicit ParsedEmitter(const TestEfcEmitter& e);
    ~ParsedEmitter() { FreeEffectData(&data); }
    ParsedEmitter(const ParsedEmitter&) = delete;
    ParsedEmitter& operator=(const ParsedEmitter&) = delete;
    tag_KLDEFCEMITTER* get() { return &data.emitters[0]; }
    tag_KLDEFCEMITTER* operator->() { return get(); }
};
