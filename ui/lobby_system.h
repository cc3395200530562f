// The record of the game window's parameters that the network scene hands to the lobby.
#pragma once

#include <cstdint>

// The style the lobby set-up passes: visible, caption, system menu, minimise box.
constexpr uint32_t kLobbyWindowStyle = 0x10CA0000;

class CSystem {
  public:
    void* instance; // the program's module handle
    void* window;   // the game window
    char* title;    // owned copy (AllocAligned)
    uint8_t buffer[260];
    uint32_t clientWidth, clientHeight; // pixels; the lobby screens scale by height / 768
    uint32_t windowStyle;
    uint8_t block[312];

    CSystem(void* instance, void* window, uint32_t clientWidth, uint32_t clientHeight, uint32_t windowStyle,
            const char* title);
    CSystem(const CSystem&) = delete;
    CSystem& operator=(const CSystem&) = delete;
    virtual ~CSystem();
    virtual const char* GetClassName() const { return "CSystem"; }
};
