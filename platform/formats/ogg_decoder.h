// Ogg Vorbis decoding (libvorbisfile): a decoder over a caller's byte source or a file, read as
// 16-bit little-endian signed PCM.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

struct OggDecoder;

// A byte source read like a file: read whole elements, seek (whence 0 start, 1 current,
// 2 end; 0 or -1), close, tell.
struct OggSource {
    void* data;
    size_t (*read)(void* buffer, size_t size, size_t count, void* data);
    int (*seek)(void* data, int64_t offset, int whence);
    int (*close)(void* data);
    long (*tell)(void* data);
};

// Opens a decoder over the source, which it then owns (closed with the decoder); null when the
// stream does not open, in which case the source is left to the caller. The whole source is
// read first: a chained file opens only when its links join cleanly and share one rate and
// channel count (see ogg_links.h).
OggDecoder* OggDecoderOpen(const OggSource& source);
// Opens a decoder on an open file, which it then owns; null when it does not open (the file is
// left to the caller).
OggDecoder* OggDecoderOpenFile(FILE* file);
void OggDecoderClose(OggDecoder* decoder);

struct OggStreamInfo {
    uint32_t channels;
    uint32_t rate;
    int64_t samples; // per channel, for the whole stream
};
// False when the stream gives no usable format or length.
bool OggDecoderGetInfo(OggDecoder* decoder, OggStreamInfo* info);
// Decodes up to length bytes; the bytes written, 0 at the end of the stream, below 0 on error.
// Once a read or a move finds the stream's decoder cannot be set up, every later one fails.
long OggDecoderRead(OggDecoder* decoder, uint8_t* buffer, uint32_t length);
// Moves to a time in seconds; 0 on success.
int OggDecoderSeekTime(OggDecoder* decoder, double seconds);
