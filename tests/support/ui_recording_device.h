// A drawing device for the class library's tests: records every draw with the vertices it
// was given and the texture and vertex format bound at the time, and counts the state sets.
#pragma once

#include "ui/graphics_context.h"
#include "ui/lobby_system.h"
#include "ui/texture.h"

#include <vector>

struct RecordedDraw {
    uint32_t type, primitiveCount, fvf;
    GfxTexture* texture;
    std::vector<CTexturedVertex> textured; // for the textured format
    std::vector<CColourVertex> coloured;   // for the untextured format
};

struct UiRecordingDevice {
    std::vector<RecordedDraw> draws;
    int textureSets = 0, formatSets = 0;
    GfxTexture* texture = nullptr;
    uint32_t fvf = 0;

    UiRecordingDevice();
    ~UiRecordingDevice();
    CGraphicsContext context;
    CSystem system{nullptr, nullptr, 1024, 768, kLobbyWindowStyle, "QZV"};
    // The textured quad's corner i of draw d.
    const CTexturedVertex& Corner(size_t d, int i) const { return draws.at(d).textured.at(size_t(i)); }
};
