// MSZip bodies of compressed .x files: a u32 total size (header included), then blocks
// of {u16 uncompressed size, u16 compressed size, "CK", deflate data}, each block using
// the output so far as its dictionary.
#include "platform/formats/byte_order.h"
#include "platform/formats/xfile_internal.h"

#include <zlib.h>

namespace {

// Files we accept are far below this; a larger declared size is damage.
const uint32_t kMaxInflatedSize = 256u << 20;

} // namespace

int XInflateMsZip(const uint8_t* data, size_t size, std::vector<uint8_t>& out, std::string& error) {
    if (size < 4) {
        error = "compressed size missing";
        return 0;
    }
    uint32_t total = GetLe32(data);
    if (total < 16 || total > kMaxInflatedSize) {
        error = "bad compressed size";
        return 0;
    }
    const size_t want = total - 16;
    out.clear();
    out.reserve(want);
    size_t pos = 4;
    while (out.size() < want) {
        if (size - pos < 4) {
            error = "truncated compressed block";
            return 0;
        }
        const uint16_t rawSize = GetLe16(data + pos);
        const uint16_t packedSize = GetLe16(data + pos + 2);
        pos += 4;
        if (packedSize < 2 || packedSize > size - pos || data[pos] != 'C' || data[pos + 1] != 'K' ||
            rawSize == 0 || rawSize > want - out.size()) {
            error = "bad compressed block";
            return 0;
        }
        z_stream zs{};
        if (inflateInit2(&zs, -MAX_WBITS) != Z_OK) {
            error = "inflate init failed";
            return 0;
        }
        if (!out.empty()) {
            const size_t dict = out.size() < 32768 ? out.size() : 32768;
            inflateSetDictionary(&zs, out.data() + out.size() - dict, uInt(dict));
        }
        const size_t start = out.size();
        out.resize(start + rawSize);
        zs.next_in = const_cast<Bytef*>(data + pos + 2);
        zs.avail_in = packedSize - 2;
        zs.next_out = out.data() + start;
        zs.avail_out = rawSize;
        const int rc = inflate(&zs, Z_FINISH);
        const bool complete = (rc == Z_STREAM_END || rc == Z_OK || rc == Z_BUF_ERROR) && zs.avail_out == 0;
        inflateEnd(&zs);
        if (!complete) {
            error = "damaged compressed block";
            return 0;
        }
        pos += packedSize;
    }
    return 1;
}
