// Inside the .x reader: the generic object tree that both encodings parse into.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// One data object: its template name, optional object name, its numbers and strings in
// order, and its child objects. A reference {Name} is a child with an empty type.
struct XObject {
    std::string_view type;
    std::string_view name;
    std::span<const double> nums; // in the tree's numbers
    std::vector<std::string_view> strs;
    std::vector<XObject*> children;   // in the tree's objects
    size_t numsAt = 0, numsCount = 0; // where nums lie in the tree's numbers
};

// The objects and their numbers each kept in one store of the tree, so a file's thousands of
// objects are not as many allocations; pointers into it stay good while the tree lives.
struct XObjectTree {
    XObjectTree() = default;
    XObjectTree(const XObjectTree&) = delete;
    XObjectTree& operator=(const XObjectTree&) = delete;
    std::vector<uint8_t> inflated; // decompressed body of a compressed file
    std::deque<XObject> objects;
    std::vector<double> numbers; // each object's numbers together, in the order objects close
    std::vector<XObject*> top;
    std::vector<std::string_view> declaredTemplates;
};

// Splits the file into its object tree (header check, decompression, tokens, nesting).
int XParseObjects(const uint8_t* data, size_t size, XObjectTree& tree, std::string& error);

// Inflates an MSZip body (after the 16-byte header) whose header gives the whole size.
int XInflateMsZip(const uint8_t* data, size_t size, std::vector<uint8_t>& out, std::string& error);

struct XMeshData;

// One element of a DeclData vertex declaration, in the order the file gives them.
struct XVertexElement {
    uint32_t type, method, usage, usageIndex;
};

// The elements an FVF word describes, in the order its data packs them; false for an FVF
// this reader cannot lay out.
bool XFvfElements(uint32_t fvf, std::vector<XVertexElement>& out);
// Takes normals, texture coordinates and colours of the mesh's vcount positions from data
// packed vertex after vertex as the elements say. False with a reason for an unknown element
// type or data whose size is not vcount vertices of that layout.
bool XApplyVertexData(const std::vector<XVertexElement>& elements, const std::vector<uint32_t>& words,
                      uint32_t vcount, XMeshData& mesh, std::string& error);
// An r g b a colour of 0..1 (clamped) as ARGB, rounded.
uint32_t XColourArgb(const float rgba[4]);
