// Checksums written again in place after bytes of a file changed: the fuzz targets' mutators
// mend them, so that a changed byte reaches the reader behind its checksum.
#pragma once

#include <cstddef>
#include <cstdint>

// Each whole chunk after the PNG signature gets the CRC of its type and data; nothing when the
// bytes do not begin with the signature.
void MendPngChecksums(uint8_t* data, size_t size);
// Each whole page that begins at a capture pattern "OggS" gets its checksum (a page inside
// another's body first, so the outer one's checksum covers the mended inner one).
void MendOggChecksums(uint8_t* data, size_t size);
