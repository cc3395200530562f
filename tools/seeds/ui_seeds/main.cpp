// Writes small scene files and Photoshop documents into the fuzz corpus folders.
#include "tools/writers/psd_writer.h"
#include "tools/writers/sce_writer.h"

#include <cstdio>
#include <string>

namespace {
// Builds scene trees and layered documents in memory, lets the writers serialise them and saves
// the bytes into existing corpus folders. Save closes the file even after a short write, and
// counts a failed close as a failure because buffered data may be lost there.
bool Save(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return fclose(f) == 0 && ok;
}

std::vector<SceObject> Lobby() {
    SceObject frame("Frame");
    frame.block = SceBlock(1, 0.5f);
    frame.texture = "Texture\\Lobby.dds";
    frame.tracks = DefaultSceTracks();
    frame.tracks[0].keyCount = 2;
    // Two keys share these sixteen floats, eight each, so the second key starts at the 1.
    frame.tracks[0].keyFloats = {0, 0, 0, 0, 0, 0, 0, 0, 1, 0.5f, 10, 0, 0, 10, 0, 0};
    frame.tracks[3].keyCount = 1;
    frame.tracks[3].keyFloats = {0, 0, 1, 1, 1, 0.5f};
    frame.tracks[3].loop = 1;
    SceObject button("Button");
    button.children.push_back(SceObject("Label"));
    // push_back copies the button, so its label has to be attached before this line.
    frame.children.push_back(button);
    SceObject nameless;
    nameless.named = false;
    return {frame, nameless};
}
} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: ui_seeds <tests/fuzz/corpus folder>\n");
        return 2;
    }
    const std::string root = argv[1];
    const std::string name = "Lobby";
    bool ok = Save(root + "/sce_file_fuzz/empty.sce", WriteSceScene(nullptr, {}));
    ok &= Save(root + "/sce_file_fuzz/one.sce", WriteSceScene(&name, {SceObject("A")}));
    ok &= Save(root + "/sce_file_fuzz/lobby.sce", WriteSceScene(&name, Lobby()));

    PsdDocSpec doc;
    doc.width = 8;
    doc.height = 4;
    doc.resources = {{1005, "", {0, 72, 0, 0, 0, 0, 0, 1, 0, 72, 0, 0, 0, 0, 0, 1}}, {1037, "ab", {0, 0, 0, 30}}};
    doc.layers.push_back(FlatPsdLayer("sky", 0, 0, 4, 2, {0, 1, 2, -1}));
    doc.layers[0].channels[1].compression = 1;
    // The icon layer is pushed between this marker and the one named menu, so the order of the
    // pushes is what places it inside the group.
    PsdLayerSpec opening;
    opening.name = "</Layer group>";
    opening.flags = 16;
    doc.layers.push_back(opening);
    doc.layers.push_back(FlatPsdLayer("icon", 2, 1, 4, 3, {0, 1, 2}));
    PsdLayerSpec closing;
    closing.name = "menu";
    closing.flags = 18;
    doc.layers.push_back(closing);
    doc.mergedCompression = 1;
    doc.merged = std::vector<uint8_t>(2 * 3 * 4, 0);
    // Each colour plane covers 8 x 4 = 32 pixels with a single value: 0, 40 and 80 for c = 0, 1
    // and 2.
    for (int c = 0; c < 3; c++)
        for (uint8_t b : EncodePackBits(std::vector<uint8_t>(32, uint8_t(40 * c))))
            doc.merged.push_back(b);
    ok &= Save(root + "/psd_reader_fuzz/layers.psd", WritePsd(doc));
    PsdDocSpec flat;
    flat.width = flat.height = 2;
    // 2 x 2 pixels with three one-byte channels make 12 bytes.
    flat.merged = std::vector<uint8_t>(12, 7);
    ok &= Save(root + "/psd_reader_fuzz/flat.psd", WritePsd(flat));
    return ok ? 0 : 1;
}
