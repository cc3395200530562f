/*
 * Keeps a table of movie players indexed by slot and forwards requests to the player there, which
 * drives a decoder handle and owns one frame buffer. Opening a slot replaces its player, playing
 * allocates the buffer, and a successful stop frees it. Play, stop and volume calls on a slot
 * without a player return 0.
 */
#include "engine/movie/movie_player.h"
#include "platform/formats/movie.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace {
std::vector<CMoviePlayer*> Players;
CAppWindow* Owner = nullptr;

CMoviePlayer* At(uint8_t slot) {
    return slot < Players.size() ? Players[slot] : nullptr;
}

void FreeFrame(CMoviePlayer* p) {
    delete[] p->frameBuffer;
    p->frameBuffer = nullptr;
}
} // namespace

int CMoviePlayer::Open(const char* path) {
    if (!path) return 0;
    movie = MovieOpen(path);
    if (!movie) return 0;
    std::snprintf(name, sizeof name, "%s", path);
    return 1;
}

int CMoviePlayer::Play() {
    if (!movie) return 0;
    // A second play frees the first frame buffer rather than leaking it.
    FreeFrame(this);
    frameSize = MovieGetFrameBytes(movie);
    frameBuffer = new uint8_t[frameSize ? frameSize : 1]();
    width = MovieGetWidth(movie);
    height = MovieGetHeight(movie);
    if (!MoviePlay(movie)) return 0;
    state = MOVIE_PLAYING;
    return 1;
}

int CMoviePlayer::Stop() {
    // Stopping a player that is not playing counts as success, which covers one whose open failed,
    // since its state is still zero.
    if (state != MOVIE_PLAYING) return 1;
    if (!MovieStop(movie)) return 0;
    state = MOVIE_STOPPED;
    FreeFrame(this);
    return 1;
}

// The player deletes itself, so it must come from new, and pointers to it are dead afterwards.
void CMoviePlayer::Destroy() {
    Stop();
    name[0] = '\0';
    // Stop leaves the buffer in place when it returns early or MovieStop fails.
    FreeFrame(this);
    MovieClose(movie);
    delete this;
}

double CMoviePlayer::GetCurrentPosition() {
    return movie ? MovieGetPosition(movie) : 0.0;
}
double CMoviePlayer::GetStopTime() {
    return movie ? MovieGetStopTime(movie) : 0.0;
}

uint8_t* CMoviePlayer::GetFrame() {
    if (!movie || !frameBuffer) return nullptr;
    return MovieGetFrame(movie, frameBuffer, frameSize) ? frameBuffer : nullptr;
}

int InitMoviePlayer(CAppWindow* app, uint8_t slotCount) {
    Owner = app;
    if (slotCount) Players.resize(slotCount, nullptr);
    return 1;
}

void ShutdownMoviePlayer() {
    for (CMoviePlayer* p : Players)
        if (p) p->Destroy();
    Players.clear();
    Owner = nullptr;
}

int OpenMovie(const char* path, uint8_t slot) {
    // The table grows on demand: with 2 slots, opening slot 3 makes 4, the added ones null.
    if (slot >= Players.size()) Players.resize(size_t(slot) + 1, nullptr);
    if (Players[slot]) Players[slot]->Destroy();
    // A failed open leaves the empty player in its slot; calls on it then fail.
    Players[slot] = new CMoviePlayer{};
    return Players[slot]->Open(path);
}

int PlayMovie(uint8_t slot) {
    CMoviePlayer* p = At(slot);
    return p ? p->Play() : 0;
}

int StopMovie(uint8_t slot) {
    CMoviePlayer* p = At(slot);
    return p ? p->Stop() : 0;
}

int SetMovieVolume(int32_t volume, uint8_t slot) {
    CMoviePlayer* p = At(slot);
    return p && p->movie ? MovieSetVolume(p->movie, volume) : 0;
}

CMoviePlayer* GetMoviePlayer(uint8_t slot) {
    return At(slot);
}
