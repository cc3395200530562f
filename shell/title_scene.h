// Scene 0: the start-up logos (or the opening movie), the main menu ring in front of a
// panning stage, and the options pages.
#pragma once

#include "engine/graphics/quad_geometry.h"

#include <cstdint>

struct CStage;
struct CTaskNode;

enum : uint8_t { TITLE_LOGO = 0, TITLE_MENU = 1, TITLE_OPTIONS = 2, TITLE_SUBSTATE_COUNT = 3 };
enum : uint16_t {
    TITLE_LOGO_MUSIC = 0,
    TITLE_MUSIC = 1,
    TITLE_OPTIONS_MUSIC = 2,
    TITLE_SOUND_CURSOR = 10,
    TITLE_SOUND_DECIDE = 11,
    TITLE_SOUND_CANCEL = 12,
};
enum : uint32_t { RING_STILL = 0, RING_NEXT = 1, RING_PREVIOUS = 2 };

struct TitleSceneState {
    uint8_t subState;
    uint8_t step;
    uint8_t alphaA, alphaB;
    uint32_t timer; // fades, the menu's idle time, the options pages' 510 ms tick
    uint8_t cursor; // menu entry or options row
    uint8_t keysPlayer;
    uint32_t ringDirection;
    uint32_t ringTimer;
    float panAngle;
    CStage* stage;
};
extern TitleSceneState TitleScene;
// Set once the logos have ended or been skipped; later visits go straight to the menu.
extern uint32_t TitleLogoSeen;

// Loads the title textures and music and adds the title task.
void InitTitleScene();
void TitleUpdate(CTaskNode* node);
void TitleDraw(CTaskNode* node);
void TitleRelease(CTaskNode* node);

// Sub-state handlers: 0 stays, -1 after another scene has been started.
int TitleLogoUpdate();
int TitleMenuUpdate();
int TitleOptionsUpdate();
int TitleSettingsPageUpdate();
int TitleKeysPageUpdate();
void TitleLogoDraw();
void TitleMenuDraw();
void TitleOptionsDraw();
void TitleSettingsPageDraw();
void TitleKeysPageDraw();

// The number of menu entries (6 or 8); the last quits, the one before opens the options.
uint8_t TitleEntryCount();
// The scene menu entry i starts, or 0xFF for the options and quit entries.
uint8_t TitleEntryScene(uint8_t entry);
// The label (0-7) menu entry i shows.
uint8_t TitleEntryLabel(uint8_t entry);
// The ring's turn so far in degrees; once a whole step between entries is reached the cursor
// moves on and the ring stops (the menu draw does this each frame).
float TurnTitleRing();

// Shared steps of the sub-states.
// A menu sound on copy 0 from its start.
void PlayTitleSound(uint16_t id);
void PickTitleStage();
void StartTitleMusic();
void EnterTitleMenu();
void ReturnToTitleMenu();
// The opening movie in player 0: started with an empty text cache (its frames go through the
// text texture); 1 once it has ended (or when there is none).
void StartTitleMovie();
int TitleMovieEnded();
void DrawTitleMovieFrame();
// A sprite at a layout position, drawn at the screen's layout scale.
void DrawTitleSprite(float x, float y, const TexelRect* rect, uint32_t colour, uint16_t texture);
