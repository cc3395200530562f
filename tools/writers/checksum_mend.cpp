/*
 * Recomputes the CRCs of PNG chunks and Ogg pages directly in the caller's buffer, without
 * changing its size.
 */
#include "tools/writers/checksum_mend.h"
#include "platform/formats/byte_order.h"
#include "platform/formats/ogg_links.h"

#include <algorithm>
#include <cstring>
#include <ogg/ogg.h>
#include <vector>
#include <zlib.h>

void MendPngChecksums(uint8_t* data, size_t size) {
    static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (size < 8 || std::memcmp(data, signature, 8) != 0) return;
    for (size_t at = 8; size - at >= 12;) {
        const uint32_t length = GetBe32(data + at);
        // The loop condition guarantees 12 bytes, so the subtraction cannot wrap. A length that
        // overruns the buffer ends the walk, as no later chunk can be located.
        if (length > size - at - 12) return;
        PutBe32(data + at + 8 + length, uint32_t(crc32(0, data + at + 4, uInt(length) + 4)));
        at += size_t(length) + 12;
    }
}

void MendOggChecksums(uint8_t* data, size_t size) {
    static const uint8_t capture[4] = {'O', 'g', 'g', 'S'};
    std::vector<size_t> starts;
    for (uint8_t* p = std::search(data, data + size, capture, capture + 4); p != data + size;
         p = std::search(p + 1, data + size, capture, capture + 4))
        starts.push_back(size_t(p - data));
    for (auto it = starts.rbegin(); it != starts.rend(); ++it) {
        const size_t at = *it, bytes = OggWholePageBytes(data, size, at);
        if (bytes == 0) continue;
        // Byte 26 counts the entries of the segment table that follows the 27 fixed bytes: 3
        // segments give a 30-byte header.
        const size_t header = 27u + data[at + 26];
        ogg_page og{data + at, long(header), data + at + header, long(bytes - header)};
        ogg_page_checksum_set(&og);
    }
}
