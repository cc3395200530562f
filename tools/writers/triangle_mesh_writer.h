// Plain triangle meshes as .x files (stage models and collision meshes for tests).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A text .x file of one frame holding one triangle mesh (3 floats per position, 3 indices per
// triangle, in that order).
std::string MakeTriangleMeshX(const std::vector<float>& positions, const std::vector<uint32_t>& triangles);
// A quad in the z = 0 plane facing -z, u running with x and v down y, drawn in the first of
// its white materials, one per texture file (an empty name: no texture).
std::string MakeTexturedQuadX(float halfWidth, float halfHeight,
                              const std::vector<std::string>& textureFiles);
