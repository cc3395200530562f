// What the mode scenes use of the shell above them: the scene switch, the confirm overlay,
// the loading screen and its lock, and a few draw services. The shell fills the table at
// start-up; until then every entry does nothing (and loads report done at once).
#pragma once

#include "engine/math/matrix.h"

#include <cstdint>

struct TexelRect;

struct CModeShellServices {
    int (*changeScene)(uint8_t scene);

    void (*openConfirmOverlay)();
    // -1 in the frame it closes on yes, else 0.
    int (*updateConfirmOverlay)();
    uint32_t (*isConfirmOverlayOpen)();
    // Typing into the chat entry line on or off (the window's input method with it); the line
    // is cleared.
    void (*setChatEntryEnabled)(uint32_t flag);

    // A loading picture into texture slot 0, drawn once at once.
    int (*showLoadingPicture)();
    // Starts the drawing thread of the battle loading screen (loader word set to loading).
    int (*startLoadingScreen)();
    // After a failed locked step, with the lock held: leaves it and waits for the thread.
    uint32_t (*endLoadingScreen)();
    // After the last step: tells the thread the loader is done and waits for its answer.
    void (*waitLoadingScreen)();
    void (*enterLoadingLock)();
    void (*leaveLoadingLock)();

    // Whether the frame loop's draw gate decided by its timer to draw in this pass.
    uint32_t (*getDrawDue)();
    void (*setModelShaderConstants)();
    void (*drawAfterimage)(const TexelRect* rect, uint32_t flag);
    uint8_t (*getShaderLevel)();
    // The scale of the 1024 x 768 layouts at the current resolution.
    float (*getLayoutScale)();
    // The two backdrop rings every menu screen shares.
    void (*turnMenuDecor)(float seconds);
    CkldMatrix (*menuDecorMatrix)(uint32_t ring, float scale);
    // A window frame of layout units (texture slot 6), scaled, at the alpha.
    void (*drawWindowFrame)(float x, float y, float width, float height, float scale, uint8_t alpha);
    // Writes the settings file with the profile's records: 1, or 0 with the old file kept.
    int (*saveGameConfig)();
    // Copies an entry of a pack to the per-user folder under the entry's own name: 1 or 0.
    int (*extractToUserFolder)(uint8_t pack, const char* entry);
};

extern CModeShellServices ModeShell;
// Puts the do-nothing entries back.
void ResetModeShellServices();
