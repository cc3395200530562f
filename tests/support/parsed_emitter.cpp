// A one-emitter file through the reader.
#include "tests/support/parsed_emitter.h"

ParsedEmitter::ParsedEmitter(const TestEfcEmitter& e) {
    TestEfc f;
    f.emitters = {e};
    std::string b = MakeEfc(f);
    parsed = ParseEffectData(reinterpret_cast<const uint8_t*>(b.data()), b.size(), &data) == 1;
}
