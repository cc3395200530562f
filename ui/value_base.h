// The class library's root classes. Every library object reports its class name and size and
// can construct or copy itself into given memory, or make a fresh instance or a clone on the
// heap. Objects live in AllocAligned blocks: `new` of a library class takes one (zero-filled)
// and `delete` (DestroyObject) gives it back.
#pragma once

#include "ui/aligned_alloc.h"

#include <cstdint>
#include <new>

class CValueBase {
  public:
    CValueBase() = default;
    // Copies nothing: the root class has no fields.
    CValueBase(const CValueBase&) {}
    CValueBase& operator=(const CValueBase&) = delete;
    virtual ~CValueBase() = default;

    // Library objects are allocated aligned and zero-filled; a failed allocation gives null.
    static void* operator new(size_t size) noexcept { return AllocAligned(size, 16); }
    static void operator delete(void* block) noexcept { FreeAligned(block); }
    static void* operator new(size_t, void* memory) noexcept { return memory; }
    static void operator delete(void*, void*) noexcept {}

    // The fixed queries every class inherits unchanged.
    uint32_t QueryZeroEx(uint32_t, uint32_t y) const { return QueryZero(y); }
    uint32_t QueryZero(uint32_t) const { return 0; }
    uint32_t GetZeroEx(uint32_t) const { return GetZero(); }
    uint32_t GetZero() const { return 0; }
    uint32_t QueryOneEx(uint32_t, uint32_t y) const { return QueryOne(y); }
    uint32_t QueryOne(uint32_t) const { return 1; }
    char* CopyClassNameEx(uint32_t, char* buffer) const { return CopyClassName(buffer); }
    // Copies the class name with its NUL into buffer; null for a null buffer.
    char* CopyClassName(char* buffer) const;

    virtual const char* GetClassName() const { return "CValueBase"; }
    virtual uint32_t GetClassSize() const { return 4; }
    // Default-constructs this class in memory; null for null memory.
    virtual CValueBase* ConstructInPlace(void* memory) const;
    // A new default-constructed instance of this class; null when the allocation fails.
    virtual CValueBase* CreateInstance() const;
    // Copy-constructs this object into memory; null for null memory.
    virtual CValueBase* CopyInPlace(void* memory) const;
    // A new copy of this object; null when the allocation fails.
    virtual CValueBase* Clone() const;
};

// Destroys a library object and releases its memory; null is ignored.
inline void DestroyObject(CValueBase* object) {
    delete object;
}

namespace library_class {
template <class T> CValueBase* ConstructIn(void* memory) {
    return memory ? new (memory) T() : nullptr;
}
template <class T> CValueBase* Create() {
    return new T();
}
template <class T> CValueBase* CopyIn(const T& source, void* memory) {
    return memory ? new (memory) T(source) : nullptr;
}
template <class T> CValueBase* Copy(const T& source) {
    return new T(source);
}
} // namespace library_class

// The name, size and construction slots every concrete library class overrides. The size is
// the class size the library reports; allocations use the C++ object's own size.
#define LIBRARY_CLASS_SLOTS(Class, name, size)                                                               \
    const char* GetClassName() const override {                                                              \
        return name;                                                                                         \
    }                                                                                                        \
    uint32_t GetClassSize() const override {                                                                 \
        return size;                                                                                         \
    }                                                                                                        \
    CValueBase* ConstructInPlace(void* memory) const override {                                              \
        return library_class::ConstructIn<Class>(memory);                                                    \
    }                                                                                                        \
    CValueBase* CreateInstance() const override {                                                            \
        return library_class::Create<Class>();                                                               \
    }                                                                                                        \
    CValueBase* CopyInPlace(void* memory) const override {                                                   \
        return library_class::CopyIn<Class>(*this, memory);                                                  \
    }                                                                                                        \
    CValueBase* Clone() const override {                                                                     \
        return library_class::Copy<Class>(*this);                                                            \
    }

// A library object with an owned name buffer and a flag byte.
class CResourceBase : public CValueBase {
  public:
    // Owned; any bytes of nameSize (a stored name carries its NUL). Null when there is none.
    char* name = nullptr;
    uint32_t nameSize = 0;
    uint8_t flag = 0;

    CResourceBase() = default;
    explicit CResourceBase(const char* text);
    // Always allocates a buffer of the source's size; the name is copied when the source has one.
    CResourceBase(const CResourceBase& source);
    ~CResourceBase() override;

    LIBRARY_CLASS_SLOTS(CResourceBase, "CResourceBase", 16)

    // Frees the name buffer (size and flag keep their values); 1.
    virtual uint32_t Release();
    // The text with its NUL as the new name; a null text leaves no buffer and keeps the size.
    virtual void SetName(const char* text);
    // A new zero-filled buffer of n bytes for the caller to fill; n = 0 leaves none (size kept).
    virtual char* AllocName(uint32_t n);
    virtual const char* GetName() const { return name; }
    virtual uint32_t GetNameSize() const { return nameSize; }
    virtual uint8_t GetFlag() const { return flag; }

  private:
    void FreeName();
};
