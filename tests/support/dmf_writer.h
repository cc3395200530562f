// Writer of dmf model texts for tests: the header, then sections added in order.
#pragma once

#include <string>
#include <vector>

class DmfWriter {
  public:
    explicit DmfWriter(const std::string& version = "0.1");
    DmfWriter& Name(const std::string& name);
    DmfWriter& Shader(const std::string& name);
    // format, then each vertex as its keyword items ("P 1 2 3 UV 0 1").
    DmfWriter& Vertex(int format, const std::vector<std::string>& vertices);
    DmfWriter& MaterialList(int count);
    // Properties ("NAME \"m\" D 1 1 1 1"), faces as index lists, the extra values.
    DmfWriter& Material(const std::string& properties, const std::vector<std::vector<int>>& faces,
                        const std::vector<int>& extra = {});
    DmfWriter& BoneList(int count);
    DmfWriter& Bone(const std::string& items);
    DmfWriter& AnimationList(int count, int second);
    DmfWriter& Animation(const std::string& items);
    DmfWriter& ObjectList(int count, int rate);
    // The resource name, then each item's keyword items.
    DmfWriter& Object(const std::string& name, const std::vector<std::string>& items);
    DmfWriter& HitList(const std::string& entries);
    DmfWriter& Raw(const std::string& text);
    const std::string& Text() const { return text_; }

  private:
    DmfWriter& Section(const std::string& keyword, const std::string& body);
    std::string text_;
};
