// The class library's growable array and its owning form. A list holds exactly as many
// elements as it has: every change allocates a new array of the new size, copies what stays
// and frees the old one. Elements are copied bitwise.
#pragma once

#include "ui/value_base.h"

#include <cstring>
#include <type_traits>

template <class T> class CList : public CResourceBase {
    static_assert(std::is_trivially_copyable_v<T>, "list elements are copied bitwise");

  public:
    T* items = nullptr; // exactly count elements, owned
    uint32_t count = 0;

    CList() = default;
    CList(const CList& source) : CResourceBase(source) {
        if (source.items && source.count > 0 && (items = NewArray(source.count))) {
            memcpy(static_cast<void*>(items), source.items, sizeof(T) * source.count);
            count = source.count;
        }
    }
    ~CList() override { FreeItems(); }

    LIBRARY_CLASS_SLOTS(CList, "CList", 24)

    uint32_t Release() override {
        FreeItems();
        return CResourceBase::Release();
    }

    // Removes the element at index; 0 when there is none or the new array cannot be made.
    virtual uint32_t RemoveAt(uint32_t index) {
        if (index >= count) return 0;
        T* next = NewArray(count - 1);
        if (!next) return 0;
        CopyElements(next, items, index);
        CopyElements(next + index, items + index + 1, count - 1 - index);
        FreeAligned(items);
        items = next;
        count--;
        return 1;
    }
    // Removes the element stored AT this address (not the one holding this value).
    virtual uint32_t RemoveElement(const T* element) {
        for (uint32_t i = 0; i < count; i++)
            if (items + i == element) return RemoveAt(i);
        return 0;
    }
    // n elements: those that stay are kept, new ones are zero; dropped ones are not destroyed.
    virtual uint32_t Resize(uint32_t n) {
        if (n == 0) {
            FreeItems();
            return 1;
        }
        T* next = NewArray(n);
        if (!next) return 0;
        if (items) CopyElements(next, items, n < count ? n : count);
        FreeAligned(items);
        items = next;
        count = n;
        return 1;
    }
    // n elements copied from source (zero when source is null); old elements are not destroyed.
    virtual uint32_t Assign(const T* source, uint32_t n) {
        if (n == 0) return Resize(0);
        T* next = NewArray(n);
        if (!next) return 0;
        if (source) CopyElements(next, source, n);
        FreeAligned(items);
        items = next;
        count = n;
        return 1;
    }
    // Stores value at index, first growing the list to index + 1 elements when it is shorter.
    // Appending is SetAt(value, count). An element overwritten is not destroyed.
    virtual uint32_t SetAt(T value, uint32_t index) {
        if (index >= count) {
            if (index == UINT32_MAX || !Resize(index + 1)) return 0;
        }
        items[index] = value;
        return 1;
    }
    // Address of element index; the index is not checked.
    virtual T* GetAt(uint32_t index) { return items + index; }
    virtual const T* GetAt(uint32_t index) const { return items + index; }

  protected:
    static T* NewArray(uint32_t n) { return static_cast<T*>(AllocAligned(sizeof(T) * size_t(n), 16)); }
    static void CopyElements(T* to, const T* from, uint32_t n) {
        if (n) memcpy(static_cast<void*>(to), from, sizeof(T) * n);
    }

  private:
    void FreeItems() {
        FreeAligned(items);
        items = nullptr;
        count = 0;
    }
};

// The owning form for pointers to library objects: removal (RemoveAt), release and
// destruction destroy the items, and a copy holds clones of them. Null items are skipped.
template <class P> class CResourceList : public CList<P> {
    static_assert(std::is_pointer_v<P>, "a resource list holds pointers");
    using Item = std::remove_pointer_t<P>;

  public:
    uint32_t ownsItems = 1;

    CResourceList() = default;
    CResourceList(const CResourceList& source) : CList<P>(source), ownsItems(source.ownsItems) {
        if (!ownsItems) return;
        for (uint32_t i = 0; i < this->count; i++)
            if (this->items[i]) this->items[i] = static_cast<P>(this->items[i]->Clone());
    }
    ~CResourceList() override { DestroyItems(); }

    LIBRARY_CLASS_SLOTS(CResourceList, "CResourceList", 28)

    uint32_t Release() override {
        DestroyItems();
        return CList<P>::Release();
    }
    uint32_t RemoveAt(uint32_t index) override {
        P removed = index < this->count ? this->items[index] : nullptr;
        if (!CList<P>::RemoveAt(index)) return 0;
        if (removed && ownsItems) DestroyObject(removed);
        return 1;
    }

  private:
    void DestroyItems() {
        if (!ownsItems) return;
        for (uint32_t i = 0; i < this->count; i++) {
            if (this->items[i]) DestroyObject(this->items[i]);
            this->items[i] = nullptr;
        }
    }
};
