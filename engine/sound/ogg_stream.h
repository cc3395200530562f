// Ogg Vorbis sounds over the platform decoder: whole decodes and the stream reader.
#pragma once

#include <cstdint>
#include <vector>

struct CMemFile;
struct OggDecoder;
struct WaveFormat;

// Largest whole decode accepted (bytes of 16-bit PCM), so a damaged length cannot ask for more.
constexpr uint64_t OGG_MAX_PCM_BYTES = 128ull << 20;

// Opens the decoder over a CMemFile, which it then owns (closed by OggClose or on failure).
OggDecoder* OggOpenMemory(CMemFile* mem);
// Opens the decoder on a file; null when it does not open or decode.
OggDecoder* OggOpenFile(const char* path);
void OggClose(OggDecoder* vf);
// Channels and rate of the whole stream and its PCM bytes at 16 bits; 0 when unknown.
int OggGetFormat(OggDecoder* vf, WaveFormat* format, uint64_t* pcmBytes);
// Back to the first sample; 1 or 0.
int OggRewind(OggDecoder* vf);

// Decodes the whole stream: PCM 16-bit, requests of 4096 bytes. Takes the CMemFile. 1 or 0.
int DecodeOggWhole(CMemFile* mem, WaveFormat* format, std::vector<uint8_t>* pcm);

// Results of ReadOggStream.
constexpr int OGG_READ_FAILED = 0; // a decode error; the rest of the region is silent
constexpr int OGG_READ_FULL = 1;
constexpr int OGG_READ_ENDED = 2; // the stream ended without a loop; the rest is silent

// Fills the region with decoded PCM. At the end of the stream a loop start of -0.1 or more
// seeks there (seconds, exact) and goes on; below -0.1 the stream is rewound and the read ends.
int ReadOggStream(uint8_t* region, uint32_t length, float loopStart, OggDecoder* vf);
