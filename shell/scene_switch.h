// The scene switch, the scene update every scene task runs, and the chat entry switch.
#pragma once

#include <cstdint>

struct CTaskNode;
struct CTextEntryLine;

enum { SCENE_TITLE = 0, SCENE_COUNT = 7, SCENE_NETWORK = 4 };

// The current scene 0-6; written only by ChangeScene.
extern uint8_t SceneMode;

// A scene's initialisation: loads its resources and adds its task.
typedef void (*SceneInitFn)();
// A state handler: 0 stays in the scene, -1 leaves it.
typedef int (*SceneStateHandler)();

// The initialisation of each scene; an empty entry is a scene the game does not have yet.
extern SceneInitFn SceneInitTable[SCENE_COUNT];

// Runs the scene's initialisation, makes it the current scene and closes the confirm
// overlay; 1. A scene without an initialisation (or past 6) changes nothing and gives 0:
// the game stays where it is.
int ChangeScene(uint8_t scene);

// The update of a scene task: polls input, runs the handler for the state byte, and on -1
// marks the node for removal; every scene but the title then returns to the title. A state
// byte past the table runs nothing.
void RunSceneUpdate(CTaskNode* node, const SceneStateHandler* table, uint32_t count, uint8_t state,
                    uint8_t scene);

// Switches the window's text entry on or off, keeps the flag in the profile and clears the
// entry line.
void SetChatEntryEnabled(uint32_t flag);
// The text entry line while typing goes to it: in the network scene, with the confirm overlay
// closed and chat entry on; else null.
CTextEntryLine* GetChatInput();
