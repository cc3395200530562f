// Movie playback without a window: the current frame as 24-bit rows for a texture, the
// soundtrack through the mixer, the position in seconds.
#pragma once

#include <cstdint>

struct MoviePlayer;

// Opens a movie file (a game path) and decodes its first frame; null when the file does
// not open, has no video stream, or its video does not decode. The soundtrack, when there
// is one, is decoded for the mixer here.
MoviePlayer* MovieOpen(const char* path);
void MovieClose(MoviePlayer* movie);

// Plays from the current position (the soundtrack is the clock; without one, the
// millisecond clock). 1 or 0.
int MoviePlay(MoviePlayer* movie);
// Stops and rewinds to the start, paused there; no frame is shown until it plays again.
int MovieStop(MoviePlayer* movie);

// Seconds played; equal to the stop time, exactly, once the movie has ended.
double MovieGetPosition(MoviePlayer* movie);
double MovieGetStopTime(const MoviePlayer* movie);

int MovieGetWidth(const MoviePlayer* movie);
int MovieGetHeight(const MoviePlayer* movie);
// Bytes of one frame: width x height x 3, rows packed.
uint32_t MovieGetFrameBytes(const MoviePlayer* movie);
// Copies the frame due at the current position: rows top first, each width x 3 bytes of
// blue, green, red. 0 when no frame has been shown since play began or size is short.
int MovieGetFrame(MoviePlayer* movie, uint8_t* dst, uint32_t size);

// The soundtrack's volume in hundredths of a decibel; 0 when out of [-10000, 0].
int MovieSetVolume(MoviePlayer* movie, int32_t volume);
