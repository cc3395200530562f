// dmf texts for tests.
#include "tests/support/dmf_writer.h"

// The space and line break after the version end it, so the keyword of the first section cannot
// run into it.
DmfWriter::DmfWriter(const std::string& version) {
    // "dmf ", four bytes nobody reads, the version at byte 8.
    text_ = "dmf head" + version + " \r\n";
}

// Writes keyword, braces and body exactly as given, without escaping or checks, and returns the
// writer so that calls chain. A body with its own braces must balance them.
DmfWriter& DmfWriter::Section(const std::string& keyword, const std::string& body) {
    text_ += keyword + " {\r\n  " + body + "\r\n}\r\n";
    return *this;
}

// A bare line without braces, so it bypasses Section.
DmfWriter& DmfWriter::Name(const std::string& name) {
    text_ += "Name \"" + name + "\"\r\n";
    return *this;
}

DmfWriter& DmfWriter::Shader(const std::string& name) {
    return Section("Shader", "\"" + name + "\"");
}

// The vertex count comes from the list: format 1 with two vertices starts the body with "1, 2;",
// then gives each vertex its own line ended by a semicolon.
DmfWriter& DmfWriter::Vertex(int format, const std::vector<std::string>& vertices) {
    std::string body = std::to_string(format) + ", " + std::to_string(vertices.size()) + ";\r\n";
    for (const std::string& v : vertices)
        body += "  " + v + ";\r\n";
    return Section("Vertex", body);
}

DmfWriter& DmfWriter::MaterialList(int count) {
    return Section("MaterialList", std::to_string(count));
}

namespace {

// One triangle {0, 1, 2} becomes "1; 3; 0, 1, 2,": the face count, then each face's index count
// and its indices. No faces gives "0;".
std::string Faces(const std::vector<std::vector<int>>& faces) {
    std::string s = std::to_string(faces.size()) + ";";
    for (const auto& f : faces) {
        s += " " + std::to_string(f.size()) + ";";
        for (int i : f)
            s += " " + std::to_string(i) + ",";
    }
    return s;
}

} // namespace

DmfWriter& DmfWriter::Material(const std::string& properties, const std::vector<std::vector<int>>& faces,
                               const std::vector<int>& extra) {
    std::string body = properties + "\r\n  " + Faces(faces);
    // Without faces the extra values and their count are both left out, whatever the caller
    // passed; with faces, an empty list still writes "0;".
    if (!faces.empty()) {
        body += "\r\n  " + std::to_string(extra.size()) + ";";
        for (int e : extra)
            body += " " + std::to_string(e);
    }
    return Section("Material", body);
}

DmfWriter& DmfWriter::BoneList(int count) {
    return Section("BoneList", std::to_string(count));
}
DmfWriter& DmfWriter::Bone(const std::string& items) {
    return Section("Bone", items);
}
DmfWriter& DmfWriter::AnimationList(int count, int second) {
    return Section("AnimationList", std::to_string(count) + ", " + std::to_string(second));
}
DmfWriter& DmfWriter::Animation(const std::string& items) {
    return Section("Animation", items);
}
DmfWriter& DmfWriter::ObjectList(int count, int rate) {
    return Section("ObjectList", std::to_string(count) + ", " + std::to_string(rate));
}

DmfWriter& DmfWriter::Object(const std::string& name, const std::vector<std::string>& items) {
    std::string body = "\"" + name + "\" " + std::to_string(items.size());
    for (const std::string& it : items)
        body += "\r\n  { " + it + " }";
    return Section("Object", body);
}

DmfWriter& DmfWriter::HitList(const std::string& entries) {
    return Section("HitList", entries);
}

// Adds no braces or line break, so the caller supplies any separators.
DmfWriter& DmfWriter::Raw(const std::string& text) {
    text_ += text;
    return *this;
}
