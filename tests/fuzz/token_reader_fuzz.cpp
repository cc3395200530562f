// Any text through every tokeniser operation, in an order the input chooses.
#include "engine/math/matrix.h"
#include "engine/math/vector.h"
#include "engine/token_reader.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

// The first byte chooses the separator set and the rest is the text, so an input needs at least
// two bytes. The same bytes, the first included, also choose the operations.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const char* const separatorSets[] = {" \r\n\t,;()", " \r\n\t", "", ",;", "/{}\""};
    if (size < 2) return 0;
    CTokenReader r;
    if (!r.LoadMemory(data + 1, uint32_t(size - 1))) return 0;
    r.SetSeparators(separatorSets[data[0] % 5]);
    char small[4], token[64];
    CkldVector3 v3;
    CkldVector4 v4;
    CkldMatrix m;
    // The step limit ends the loop even when the chosen operations leave position where it is; an
    // input of two bytes allows at most 24 steps.
    for (size_t step = 0; step < 4 * size + 16 && r.position < r.size; ++step) {
        // Adding the step lets a byte choose another operation when its turn comes again: in a
        // five-byte input a first byte of 0 picks case 0 at step 0 and case 5 at step 5.
        switch ((data[step % size] + step) % 12) {
        case 0:
            r.NextToken(token, sizeof(token));
            break;
        case 1:
            r.NextToken(small, sizeof(small));
            break;
        case 2:
            r.PeekToken(token, sizeof(token));
            break;
        case 3:
            r.SkipBlock();
            break;
        case 4:
            r.SkipPast("({");
            break;
        case 5:
            r.FindAny("\"}");
            break;
        case 6:
            free(r.ReadQuotedString());
            break;
        case 7:
            (void)r.ReadByte();
            break;
        case 8:
            (void)r.ReadWord();
            break;
        case 9:
            (void)r.ReadFloat();
            break;
        case 10:
            r.ReadVector3(&v3);
            r.ReadVector4(&v4);
            break;
        default:
            r.ReadMatrix(&m);
            break;
        }
    }
    r.Free();
    return 0;
}
