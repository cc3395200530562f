/*
 * Checks two growing arrays: one of plain values, and one of object pointers that may own what it
 * points to. The array grows on a store past its end and shrinks on removal, and its count is the
 * measure of what is in it. For the pointer list, a flag decides whether cloning, removing and
 * releasing also clone and destroy the objects. A counting item makes this visible through shared
 * counters, which each of those tests resets first.
 */
#include "ui/list.h"

#include <gtest/gtest.h>
#include <vector>

namespace {
// An item that counts its constructions, clones and destructions.
struct Counts {
    int made = 0, cloned = 0, destroyed = 0;
};
Counts counts;

// Copies are counted apart from ordinary constructions, so clones made by a list can be told from
// items made by the test.
class CCountedItem : public CResourceBase {
  public:
    int value = 0;
    CCountedItem() { counts.made++; }
    explicit CCountedItem(int v) : value(v) { counts.made++; }
    CCountedItem(const CCountedItem& o) : CResourceBase(o), value(o.value) { counts.cloned++; }
    ~CCountedItem() override { counts.destroyed++; }
    LIBRARY_CLASS_SLOTS(CCountedItem, "CCountedItem", 20)
};

std::vector<uint32_t> Values(const CList<uint32_t>& list) {
    return std::vector<uint32_t>(list.items, list.items + list.count);
}

TEST(List, GrowsAndShrinksToExactlyItsElements) {
    CList<uint32_t> list;
    EXPECT_STREQ(list.GetClassName(), "CList");
    EXPECT_EQ(list.GetClassSize(), 24u);
    EXPECT_EQ(list.items, nullptr);

    // A store past the end grows the list; the new elements are zero.
    ASSERT_EQ(list.SetAt(9, 5), 1u);
    EXPECT_EQ(Values(list), (std::vector<uint32_t>{0, 0, 0, 0, 0, 9}));
    // An index equal to the count appends.
    ASSERT_EQ(list.SetAt(7, list.count), 1u);
    EXPECT_EQ(list.count, 7u);

    ASSERT_EQ(list.RemoveAt(0), 1u);
    EXPECT_EQ(Values(list), (std::vector<uint32_t>{0, 0, 0, 0, 9, 7}));
    // Index 6 is just past the six elements left; it is refused and nothing changes.
    EXPECT_EQ(list.RemoveAt(6), 0u);
    EXPECT_EQ(list.count, 6u);

    // Removing by address, not by value.
    uint32_t nine = 9;
    // The local variable equals an element, but its address is not inside the array.
    EXPECT_EQ(list.RemoveElement(&nine), 0u);
    ASSERT_EQ(list.RemoveElement(list.GetAt(4)), 1u);
    EXPECT_EQ(Values(list), (std::vector<uint32_t>{0, 0, 0, 0, 7}));

    ASSERT_EQ(list.Resize(2), 1u);
    EXPECT_EQ(Values(list), (std::vector<uint32_t>{0, 0}));
    // Resizing to zero gives the array up and leaves a null pointer, unlike removing the last
    // element, which the next test covers.
    ASSERT_EQ(list.Resize(0), 1u);
    EXPECT_EQ(list.items, nullptr);
    EXPECT_EQ(list.count, 0u);

    const uint32_t source[3] = {4, 5, 6};
    ASSERT_EQ(list.Assign(source, 3), 1u);
    EXPECT_EQ(Values(list), (std::vector<uint32_t>{4, 5, 6}));
    // A null source still sets the count, with zeros as elements.
    ASSERT_EQ(list.Assign(nullptr, 2), 1u);
    EXPECT_EQ(Values(list), (std::vector<uint32_t>{0, 0}));
}

TEST(List, RemovingTheOnlyElementLeavesAValidEmptyArray) {
    CList<uint32_t> list;
    ASSERT_EQ(list.SetAt(3, 0), 1u);
    ASSERT_EQ(list.RemoveAt(0), 1u);
    EXPECT_EQ(list.count, 0u);
    // An empty list may hold a non-null array, so emptiness has to be read from count and not from
    // items.
    EXPECT_NE(list.items, nullptr);
    ASSERT_EQ(list.SetAt(8, 0), 1u);
    EXPECT_EQ(Values(list), (std::vector<uint32_t>{8}));
    // The count needed is the index plus one, which would wrap to 0 here. The store is refused and
    // the list stays as it was.
    EXPECT_EQ(list.SetAt(1, UINT32_MAX), 0u);
    EXPECT_EQ(Values(list), (std::vector<uint32_t>{8}));
}

TEST(List, CopyHoldsItsOwnArray) {
    CList<uint32_t> list;
    list.SetName("Keys");
    list.SetAt(1, 0);
    list.SetAt(2, 1);
    auto* copy = static_cast<CList<uint32_t>*>(list.Clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy->items, list.items);
    EXPECT_EQ(Values(*copy), Values(list));
    EXPECT_STREQ(copy->GetName(), "Keys");
    // Release empties the list and drops its name but leaves the object alive, so it still has to
    // be destroyed.
    EXPECT_EQ(copy->Release(), 1u);
    EXPECT_EQ(copy->count, 0u);
    EXPECT_EQ(copy->GetName(), nullptr);
    DestroyObject(copy);
}

TEST(ResourceList, DestroysAndClonesWhatItOwns) {
    struct Row {
        const char* name;
        uint32_t owns;
        int clonedByCopy, destroyedByRemove, destroyedByRelease;
    } rows[] = {{"owning", 1, 3, 1, 3}, {"not owning", 0, 0, 0, 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        counts = {};
        std::vector<CCountedItem*> made;
        {
            CResourceList<CCountedItem*> list;
            // Set before the items go in and before Clone, since the copy either clones the items
            // or shares the same pointers depending on it.
            list.ownsItems = row.owns;
            for (int i = 0; i < 3; i++) {
                made.push_back(new CCountedItem(i + 1));
                list.SetAt(made.back(), list.count);
            }
            list.SetAt(nullptr, list.count); // null items are skipped
            auto* copy = static_cast<CResourceList<CCountedItem*>*>(list.Clone());
            ASSERT_NE(copy, nullptr);
            EXPECT_STREQ(copy->GetClassName(), "CResourceList");
            EXPECT_EQ(copy->GetClassSize(), 28u);
            EXPECT_EQ(counts.cloned, row.clonedByCopy);
            for (uint32_t i = 0; i < 3; i++) {
                EXPECT_EQ(copy->items[i]->value, int(i) + 1);
                EXPECT_EQ(copy->items[i] == list.items[i], row.owns == 0);
            }
            EXPECT_EQ(copy->items[3], nullptr);
            counts.destroyed = 0;
            // An owning copy destroys its three clones and a sharing one destroys nothing; the
            // originals are untouched either way.
            DestroyObject(copy);
            EXPECT_EQ(counts.destroyed, row.clonedByCopy);

            counts.destroyed = 0;
            ASSERT_EQ(list.RemoveAt(0), 1u);
            EXPECT_EQ(counts.destroyed, row.destroyedByRemove);
            // Resize, Assign and SetAt never destroy.
            CCountedItem* kept = list.items[1];
            ASSERT_EQ(list.SetAt(nullptr, 1), 1u);
            ASSERT_EQ(list.Resize(2), 1u);
            EXPECT_EQ(counts.destroyed, row.destroyedByRemove);
            list.SetAt(kept, 1);
            ASSERT_EQ(list.Release(), 1u);
            EXPECT_EQ(counts.destroyed, row.destroyedByRelease);
            EXPECT_EQ(list.count, 0u);
        }
        // A list that does not own its items leaves them to the test, which frees them after the
        // list has gone.
        if (!row.owns)
            for (CCountedItem* item : made)
                DestroyObject(item);
    }
}

TEST(ResourceList, DestructionDestroysTheItems) {
    counts = {};
    auto* list = new CResourceList<CCountedItem*>;
    list->SetAt(new CCountedItem, 0);
    list->SetAt(new CCountedItem, 1);
    DestroyObject(list);
    EXPECT_EQ(counts.made, 2);
    EXPECT_EQ(counts.destroyed, 2);
}
} // namespace
