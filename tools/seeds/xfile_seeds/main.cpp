// Writes the sample model with its vertex data as DeclData and as FVFData, in text, binary
// and compressed form, into the corpus folder of the .x reader's fuzz target.
#include "tools/writers/xfile_writer.h"

#include <cstdio>
#include <string>

namespace {
bool Save(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return fclose(f) == 0 && ok;
}
} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: xfile_seeds <corpus folder>\n");
        return 2;
    }
    const std::string dir = std::string(argv[1]) + "/";
    XFileData model = XSampleModel();
    for (size_t p = 0; p < model.meshes[0].positions.size() / 3; ++p)
        model.meshes[0].colors.push_back(0xFF102030u + uint32_t(p));
    bool ok = true;
    const struct {
        XVertexForm form;
        const char* name;
    } forms[] = {{XVertexForm::DeclData, "decl"}, {XVertexForm::FvfData, "fvf"}};
    for (const auto& f : forms) {
        ok &= Save(dir + f.name + "_text.x", XWriteText(model, true, f.form));
        ok &= Save(dir + f.name + "_bin.x", XWriteBinary(model, true, f.form));
        ok &= Save(dir + f.name + "_bzip.x", XCompress(XWriteBinary(model, true, f.form), 100));
    }
    return ok ? 0 : 1;
}
