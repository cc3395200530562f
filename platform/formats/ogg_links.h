// What libvorbisfile will make of an Ogg file's links, checked on its bytes before it opens
// them. A file of one link (every page belongs to the streams that begin it) opens safely.
// A chain takes libvorbisfile's search for the links, which loses memory whenever a later link
// fails to open, and decodes each link in its own rate and channels while the reader hands
// out one format: so a chain is taken only when it is cleanly joined and every link is one
// whole Vorbis stream of the first link's rate and channels.
#pragma once

#include <cstddef>
#include <cstdint>

// True when libvorbisfile may open the bytes (its own checks then decide whether they play).
bool OggLinksOpenSafely(const uint8_t* data, size_t size);

// The bytes of the page whose capture pattern is at `at` (header, segment table and body), or
// 0 when the page declares more bytes than there are.
size_t OggWholePageBytes(const uint8_t* data, size_t size, size_t at);
