/*
 * Checks the object protocol of the two base classes and how CResourceBase looks after its name.
 * Objects answer for their class through base pointers, and can be made empty, cloned, or copied
 * into memory the caller supplies. The name is a buffer plus a size that are kept apart: the size
 * outlives a freed buffer, and a copy's buffer is dimensioned by it.
 */
#include "ui/value_base.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace {
// A derived class that overrides nothing answers with its base's name and size.
class CPlainDerived : public CResourceBase {};

TEST(ValueBase, ClassNamesAndSizes) {
    CValueBase v;
    CResourceBase r;
    CPlainDerived d;
    struct Row {
        const CValueBase* object;
        const char* name;
        uint32_t size;
    } rows[] = {{&v, "CValueBase", 4}, {&r, "CResourceBase", 16}, {&d, "CResourceBase", 16}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_STREQ(row.object->GetClassName(), row.name);
        EXPECT_EQ(row.object->GetClassSize(), row.size);
        char buffer[32];
        // The non-zero filling makes the string comparison fail unless the copy writes its own
        // NUL.
        memset(buffer, 'x', sizeof buffer);
        EXPECT_EQ(row.object->CopyClassNameEx(7, buffer), buffer);
        EXPECT_STREQ(buffer, row.name);
        EXPECT_EQ(row.object->CopyClassName(nullptr), nullptr);
        EXPECT_EQ(row.object->QueryZeroEx(1, 2) + row.object->GetZeroEx(3), 0u);
        EXPECT_EQ(row.object->QueryOneEx(1, 2), 1u);
    }
}

TEST(ValueBase, CreateAndCloneMakeObjectsOfTheSameClass) {
    CResourceBase source("Name");
    CValueBase* fresh = source.CreateInstance();
    CValueBase* copy = source.Clone();
    ASSERT_NE(fresh, nullptr);
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(fresh->GetClassName(), "CResourceBase");
    EXPECT_EQ(static_cast<CResourceBase*>(fresh)->GetName(), nullptr);
    EXPECT_STREQ(static_cast<CResourceBase*>(copy)->GetName(), "Name");
    EXPECT_EQ(reinterpret_cast<uintptr_t>(copy) % 16, 0u);
    // The caller owns both new objects and hands them back through DestroyObject.
    DestroyObject(fresh);
    DestroyObject(copy);

    alignas(16) unsigned char memory[sizeof(CResourceBase)];
    EXPECT_EQ(source.ConstructInPlace(nullptr), nullptr);
    EXPECT_EQ(source.CopyInPlace(nullptr), nullptr);
    auto* placed = static_cast<CResourceBase*>(source.CopyInPlace(memory));
    ASSERT_EQ(static_cast<void*>(placed), static_cast<void*>(memory));
    EXPECT_STREQ(placed->GetName(), "Name");
    // The object lives in a local array, so its destructor is called by hand and no heap block is
    // given back.
    placed->~CResourceBase();
}

TEST(ResourceBase, NamesThroughSetAllocAndCopy) {
    CResourceBase r;
    EXPECT_EQ(r.GetFlag(), 0);
    r.SetName("abc");
    EXPECT_STREQ(r.GetName(), "abc");
    EXPECT_EQ(r.GetNameSize(), 4u);
    // A null name leaves no buffer and the old size.
    r.SetName(nullptr);
    EXPECT_EQ(r.GetName(), nullptr);
    EXPECT_EQ(r.GetNameSize(), 4u);

    // A clone of an object without a name has an empty buffer of the source's size.
    r.flag = 7;
    // r still has size 4 from "abc" plus its NUL, and that size decides the copy's four zero
    // bytes.
    CResourceBase copy(r);
    ASSERT_NE(copy.GetName(), nullptr);
    EXPECT_EQ(copy.GetNameSize(), 4u);
    EXPECT_EQ(std::string(copy.GetName(), 4), std::string(4, '\0'));
    EXPECT_EQ(copy.GetFlag(), 7);

    // AllocName gives a zeroed buffer of n bytes; 0 gives none and keeps the size.
    char* buffer = r.AllocName(6);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(r.GetNameSize(), 6u);
    EXPECT_EQ(std::string(buffer, 6), std::string(6, '\0'));
    EXPECT_EQ(r.AllocName(0), nullptr);
    EXPECT_EQ(r.GetName(), nullptr);
    EXPECT_EQ(r.GetNameSize(), 6u);

    // Release frees the buffer only.
    r.SetName("xy");
    EXPECT_EQ(r.Release(), 1u);
    EXPECT_EQ(r.GetName(), nullptr);
    // "xy" and its NUL made the size 3, and Release does not reset it.
    EXPECT_EQ(r.GetNameSize(), 3u);
    EXPECT_EQ(r.GetFlag(), 7);
}

TEST(ResourceBase, CopyOfANameWithoutItsNulStaysInsideTheBuffer) {
    CResourceBase r;
    // Exactly three bytes leave no room for a NUL. Copying up to a NUL would read past the end, so
    // the size has to bound the copy, and the expectation below passes a length too.
    char* buffer = r.AllocName(3);
    memcpy(buffer, "abc", 3);
    CResourceBase copy(r);
    EXPECT_EQ(std::string(copy.GetName(), 3), "abc");
}
} // namespace
