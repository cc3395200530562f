// The lobby's sample screens: the ten scene files, each with the objects its lobby screen
// binds by name, and the picture atlas they cut their pictures from. Every picture shows what
// it is: backdrops, windows with their titles and row labels, column headers, row cursors,
// choices (lit under the cursor), the yes and no of every question, marks, dots and digits.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The atlas's entry in the seventh data pack.
inline constexpr char kLobbyAtlasEntry[] = "Texture\\Battle\\Network_01.dds";

// One scene file's objects as the builder lays them out.
struct LobbySceneSpec {
    const char* file;               // "Data\NetworkNN.sce"
    std::vector<std::string> names; // every object the screen binds, in the file
};
const std::vector<LobbySceneSpec>& LobbyScenes();

// The colours that fill most of the lobby's pictures (opaque, as the atlas holds them), which
// tell its screens apart: every window's own shade by its title ("MAIN LOBBY" and "ROOM" for
// the lobby's and the room's), every message's strip by its text (a question's without its
// question mark), the backdrop, a button plain or lit, the lock mark.
uint32_t LobbyPanelColour(const std::string& title);
uint32_t LobbyBackdropColour();
uint32_t LobbyButtonColour(bool lit);
uint32_t LobbyMarkColour();

// Writes the ten scene files under folder (which ends with '/') and gives the atlas's
// DDS bytes. 1 on success; 0 with a reason.
int BuildLobbyContent(const std::string& folder, std::vector<uint8_t>* atlas, std::string* reason);
