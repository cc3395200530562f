// What each page of the tool shows, and how it maps to the settings and back.
// The pages' widgets only copy these records; every rule lives here.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "shell/config_file.h"
#include "config_tool/key_capture.h"

enum {
    PAGE_OPTIONS = 0,
    PAGE_CONNECTION = 1,
    PAGE_KEYS = 2,
    PAGE_MESSAGES = 3,
    PAGE_COUNT = 4,
    VOLUME_RANGE = 10000,                     // a volume slider runs 0..10000 = volume + 10000
    PLAYER_NAME_BYTES = PLAYER_NAME_SIZE - 1, // bytes of the name the page edits (CP936)
    CHAT_MACRO_BYTES = 40,                    // bytes of one macro the page edits (CP936)
    PORT_TEXT_CHARS = 5,
};

// Options page: each field names the radio button (or slider position) that is on.
struct OptionsPageState {
    int resolution;  // 0 "640×480", 1 "800×600", 2 "1024×768"
    bool fullScreen; // these five: true = the pair's first button ("ON", "60", "キャラ周囲")
    bool frameRate60;
    bool stageBarrier;
    bool reduceLoad;
    bool screenShake;
    int bgmPosition; // 0..VOLUME_RANGE
    int sePosition;
    int voicePosition;
    int storyDifficulty; // 0 Easy .. 3 Nightmare
    bool playMovie;
    bool runInactive;
    int loadingPictures; // 0 "デフォルト", 1 "イラスト", 2 "全部"
    bool cameraLeft;     // "LEFT" (else "RIGHT")
    bool closeCamera;    // "ON" (else "OFF")
    bool teleportUpDown; // "上/下" (else "前/後")
};

// Connection page; texts are UTF-8, as the widgets hold them.
struct ConnectionPageState {
    std::string name;
    std::string port;
    bool upnp;
    std::vector<std::string> connectList;
    std::vector<std::string> deniedList;
    std::vector<std::string> allowedList;
    bool useAllowed;
};

// Key page of the current player.
struct KeyPageState {
    int player;                   // 0 "1P", 1 "2P"
    bool keyboard;                // "キーボード" (else "ジョイパッド")
    int keyNumber[KEY_ROW_COUNT]; // the "KEY n" of each row: the button of the row's slot + 1
};

// Message page: the eight macros F1-F8, texts UTF-8.
struct MessagePageState {
    std::string text[CHAT_MACRO_COUNT];
    bool team[CHAT_MACRO_COUNT]; // "チーム" (else "全体")
};

OptionsPageState FillOptionsPage(const tag_KLDCONFIG& config);
void ReadOptionsPage(const OptionsPageState& page, tag_KLDCONFIG* config);

ConnectionPageState FillConnectionPage(const tag_KLDGAMECONFIG& file);
// Connect lines past the 24th and lines that do not parse are dropped.
void ReadConnectionPage(const ConnectionPageState& page, tag_KLDGAMECONFIG* file);

KeyPageState FillKeyPage(const tag_KLDCONFIG& config, int player);

MessagePageState FillMessagePage(const tag_KLDGAMECONFIG& file);
void ReadMessagePage(const MessagePageState& page, tag_KLDGAMECONFIG* file);

// The port box's decimal value, truncated to 16 bits as the file holds it.
uint16_t ReadPortText(const std::string& text);
// Whether the port box may hold this text: digits only, at most 65535.
bool IsPortText(const std::string& text);

// Text fields: CP936 bytes in the settings, UTF-8 on the page.
std::string TextFieldToUtf8(const char* field, size_t size);
// Length in CP936 bytes of a page text; -1 when it has characters CP936 cannot hold.
int Cp936Length(const std::string& utf8);
// Stores a page text into a field of size bytes (at most size - 1 bytes and a NUL, cut only between
// characters). A text that is still what the field shows leaves the field's bytes as they were.
void StoreTextField(const std::string& utf8, char* field, size_t size);
