// The settings file GameConfig.dat: its image in memory, reader, writer and defaults.
// Nothing here needs the game running (no window, no device): the configuration tool shares it.
#pragma once

#include "engine/game_profile.h"
#include "engine/config.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum {
    GAME_CONFIG_VERSION = 293,
    GAME_CONFIG_BLOCK_SIZE = 92,
    // The written size with empty lists.
    GAME_CONFIG_BASE_SIZE = 566,
    CHAT_MACRO_TEXT_SIZE = 41,
    DEFAULT_NETWORK_PORT = 14500,
    // Logical buttons and joystick buttons a key map can name.
    KEY_MAP_BUTTONS = 10,
    KEY_MAP_BUTTON_LIMIT = 128,
    // Largest settings file read: the biggest lists a file can count, with room to spare.
    GAME_CONFIG_MAX_FILE_SIZE = 2 * 1024 * 1024,
};

// The file's content after the version word.
struct tag_KLDGAMECONFIG {
    uint16_t Version;
    tag_KLDCONFIG Config;
    char PlayerName[PLAYER_NAME_SIZE];
    uint16_t NetworkPort;
    uint32_t UseUpnp;
    uint8_t ConnectList[CONNECT_LIST_SIZE][4];
    uint32_t UnlockBits;
    uint32_t UseAllowList;
    std::vector<tag_KLDIPFILTER> AllowIpList;
    std::vector<tag_KLDIPFILTER> DenyIpList;
    std::vector<tag_KLDMISSIONRECORD> MissionRecords;
    uint32_t SurvivalBest;
    ChatMacro ChatMacros[CHAT_MACRO_COUNT];
};

enum GameConfigReadResult {
    GAMECONFIG_READ_OK,
    // Short, a count beyond the file, a name without its end, a value out of range:
    // what was sound is taken, the rest keeps the values the image had.
    GAMECONFIG_READ_DAMAGED,
    // A version this program does not know: nothing is taken.
    GAMECONFIG_READ_TOO_NEW,
};

// The new-file settings block, without the control methods and key maps.
void SetDefaultConfigBlock(tag_KLDCONFIG* config, int hasShader20);
// Player 0 or 1's control method by the number of joysticks: 1 keyboard, 0 joypad.
uint32_t DefaultUseKeyboard(int player, int joystickCount);
// The player's new-file control method and key map 0..9 (players 0 and 1 only).
void SetDefaultControls(tag_KLDCONFIG* config, int player, int joystickCount);
// The whole new file: the block, both players' controls, UPnP on, port 14500, the rest empty.
void SetDefaultGameConfig(tag_KLDGAMECONFIG* file, int joystickCount, int hasShader20);

// Reads a file's bytes over `file`, which should hold the defaults: fields a version lacks take
// the values that version gets, and fields lost to damage keep what `file` held.
GameConfigReadResult ReadGameConfig(const uint8_t* data, size_t size, tag_KLDGAMECONFIG* file);
// The bytes of a version-293 file.
std::vector<uint8_t> WriteGameConfig(const tag_KLDGAMECONFIG& file);

enum GameConfigLoadResult {
    GAMECONFIG_LOADED,
    GAMECONFIG_LOADED_DAMAGED,
    GAMECONFIG_MISSING,
    GAMECONFIG_UNREADABLE,
    GAMECONFIG_TOO_NEW,
};
// Reads the file at `path` over `file` (see ReadGameConfig). With `bytes`, the file's bytes are
// kept there (so a damaged file can be copied before anything replaces it).
GameConfigLoadResult LoadGameConfigFile(const std::string& path, tag_KLDGAMECONFIG* file,
                                        std::vector<uint8_t>* bytes = nullptr);
// Writes the file beside the old one and renames it over; 1, or 0 with the old file untouched.
int SaveGameConfigFile(const std::string& path, const tag_KLDGAMECONFIG& file);

// The per-user save folder <user folder>Korvanel/<name>/, made when missing; empty on failure.
std::string GetSaveFolder(const char* folderName);
// The same into a buffer: 1, or 0 when the buffer or name is missing, no folder is known,
// a folder cannot be made or the path does not fit.
int BuildSaveFolderPath(char* buffer, const char* folderName, size_t bufferSize);
// <save folder QZV>GameConfig.dat, empty when there is no folder.
std::string GetGameConfigPath();
