// Writers of .x files for tests: a model given as XFileData written as text, binary or
// MSZip-compressed, plus token-level writers for hand-made (also malformed) files.
#pragma once

#include "platform/formats/xfile.h"

#include <cstdint>
#include <string>
#include <vector>

// Token sink that both encodings implement.
class XTokenWriter {
  public:
    virtual ~XTokenWriter() = default;
    // "Type [name] {"
    virtual void Open(const std::string& type, const std::string& name) = 0;
    virtual void Close() = 0;
    virtual void Ints(const std::vector<uint32_t>& v) = 0;
    virtual void Floats(const std::vector<float>& v) = 0;
    virtual void String(const std::string& s) = 0;
    virtual void Ref(const std::string& name) = 0;
    virtual void Template(const std::string& name) = 0; // an empty open template
    virtual std::vector<uint8_t> Finish() = 0;          // the whole file, header included
};

class XTextTokenWriter : public XTokenWriter {
  public:
    XTextTokenWriter();
    void Open(const std::string& type, const std::string& name) override;
    void Close() override;
    void Ints(const std::vector<uint32_t>& v) override;
    void Floats(const std::vector<float>& v) override;
    void String(const std::string& s) override;
    void Ref(const std::string& name) override;
    void Template(const std::string& name) override;
    std::vector<uint8_t> Finish() override;
    std::string text;

  private:
    int depth_ = 0;
    void Indent();
};

class XBinaryTokenWriter : public XTokenWriter {
  public:
    XBinaryTokenWriter();
    void Open(const std::string& type, const std::string& name) override;
    void Close() override;
    void Ints(const std::vector<uint32_t>& v) override;
    void Floats(const std::vector<float>& v) override;
    void String(const std::string& s) override;
    void Ref(const std::string& name) override;
    void Template(const std::string& name) override;
    std::vector<uint8_t> Finish() override;
    std::vector<uint8_t> bytes;
    void Word(uint16_t w);
    void Dword(uint32_t d);
};

// How meshes give their normals, texture coordinates and colours: in their own templates
// (colours not written), or as one DeclData or FVFData object of per-position data (each
// position takes the normal of its first corner).
enum class XVertexForm { Templates, DeclData, FvfData };

// The model in the writer's encoding. Ticks per second are written unless writeTicks is
// false (the reader then takes 4800).
void XWriteModel(const XFileData& model, XTokenWriter& w, bool writeTicks = true,
                 XVertexForm form = XVertexForm::Templates);
std::vector<uint8_t> XWriteText(const XFileData& model, bool writeTicks = true,
                                XVertexForm form = XVertexForm::Templates);
std::vector<uint8_t> XWriteBinary(const XFileData& model, bool writeTicks = true,
                                  XVertexForm form = XVertexForm::Templates);
// One DeclData object (elements as type, method, usage, usage index, four values each) or
// FVFData object, with its DWORD data; the counts written are those given.
void XWriteDeclData(XTokenWriter& w, const std::vector<uint32_t>& elements,
                    const std::vector<uint32_t>& words);
void XWriteFvfData(XTokenWriter& w, uint32_t fvf, const std::vector<uint32_t>& words);
// A float's bits as one DWORD of vertex data.
uint32_t XFloatWord(float f);
// The compressed form of a text or binary file ("tzip" / "bzip"), in blocks of at most
// blockSize bytes.
std::vector<uint8_t> XCompress(const std::vector<uint8_t>& plain, size_t blockSize = 32768);

// A small model: root frame "Root" with a child "Body" holding a skinned quad mesh of two
// materials, a second top-level frame "Tail", two animation sets "Walk" and "Run".
XFileData XSampleModel();
// A skinned grid of about triangles faces on a chain of bones (for benchmarks).
XFileData XGridModel(uint32_t triangles, uint32_t bones);
