// Plain triangle meshes as .x files (stage models and collision meshes for tests).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A text .x file of one frame holding one triangle mesh (3 floats per position, 3 indices per
// triangle, in that order).
std::string MakeTriangleMeshX(const std::vector<float>& positions, const std::vector<uint32_t>& triangles);
