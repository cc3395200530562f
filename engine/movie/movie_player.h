// Movie players by byte slot: open, play, stop, the current frame for a texture, the
// position and stop time by which the title scene sees the end.
#pragma once

#include <cstdint>

struct CAppWindow;
struct MoviePlayer;

// Player state.
constexpr uint32_t MOVIE_STOPPED = 0;
constexpr uint32_t MOVIE_PLAYING = 2;

struct CMoviePlayer {
    char name[64];
    MoviePlayer* movie; // the decoder and its soundtrack
    uint32_t frameSize;
    uint8_t* frameBuffer; // one frame: rows top first, width x 3 bytes of blue, green, red
    int32_t width;
    int32_t height;
    uint32_t state;
    uint32_t windowFlag; // always 0: there is no video window

    int Open(const char* path);
    int Play();
    int Stop();
    void Destroy();
    double GetCurrentPosition();
    double GetStopTime();
    // The frame due now in the frame buffer; null before play or when none is available.
    uint8_t* GetFrame();
    int32_t GetWidth() const { return width; }
    int32_t GetHeight() const { return height; }
};

int InitMoviePlayer(CAppWindow* app, uint8_t slotCount);
void ShutdownMoviePlayer();
int OpenMovie(const char* path, uint8_t slot);
int PlayMovie(uint8_t slot);
int StopMovie(uint8_t slot);
int SetMovieVolume(int32_t volume, uint8_t slot);
CMoviePlayer* GetMoviePlayer(uint8_t slot);
