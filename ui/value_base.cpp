// The root classes' own operations.
#include "ui/value_base.h"

#include <cstring>

// No size is passed, so the buffer must hold the whole name and its NUL: 9 bytes for "CTexture".
// The virtual GetClassName supplies the derived class's name.
char* CValueBase::CopyClassName(char* buffer) const {
    if (!buffer) return nullptr;
    const char* text = GetClassName();
    memcpy(buffer, text, strlen(text) + 1);
    return buffer;
}

CValueBase* CValueBase::ConstructInPlace(void* memory) const {
    return library_class::ConstructIn<CValueBase>(memory);
}

CValueBase* CValueBase::CreateInstance() const {
    return library_class::Create<CValueBase>();
}

CValueBase* CValueBase::CopyInPlace(void* memory) const {
    return library_class::CopyIn<CValueBase>(*this, memory);
}

CValueBase* CValueBase::Clone() const {
    return library_class::Copy<CValueBase>(*this);
}

CResourceBase::CResourceBase(const char* text) {
    if (text) SetName(text);
}

CResourceBase::CResourceBase(const CResourceBase& source)
    : CValueBase(source), nameSize(source.nameSize), flag(source.flag) {
    name = static_cast<char*>(AllocAligned(nameSize, 16));
    // Bounded by nameSize, because a buffer from AllocName need not hold a terminated string.
    if (name && source.name && source.nameSize > 0) strncpy(name, source.name, nameSize);
}

CResourceBase::~CResourceBase() {
    FreeName();
}

// Resetting the pointer keeps the destructor from freeing the same block again after Release.
void CResourceBase::FreeName() {
    FreeAligned(name);
    name = nullptr;
}

uint32_t CResourceBase::Release() {
    FreeName();
    return 1;
}

void CResourceBase::SetName(const char* text) {
    // The old buffer goes before text is read, so text must not point into the current name.
    FreeName();
    if (!text) return;
    uint32_t size = uint32_t(strlen(text) + 1);
    name = static_cast<char*>(AllocAligned(size, 16));
    if (!name) return;
    nameSize = size;
    memcpy(name, text, size);
}

char* CResourceBase::AllocName(uint32_t n) {
    FreeName();
    if (n == 0) return nullptr;
    name = static_cast<char*>(AllocAligned(n, 16));
    // The size changes only on success; a failed allocation returns null and keeps the previous
    // one.
    if (name) nameSize = n;
    return name;
}
