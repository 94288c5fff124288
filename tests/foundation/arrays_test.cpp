// Growable arrays: growth steps, sorted insertion with stable ties, owning pointers.
#include <gtest/gtest.h>

#include "foundation/array_as_vector.h"
#include "foundation/pointer_array.h"
#include "foundation/sorted_array.h"

namespace {

// Default construction gives capacity 11; the twelfth Add grows it by 10, to 21, and the items
// already added stay in place.
TEST(Arrays, DefaultArrayGrowsByDelta) {
  MY_TArrayAsVector<int> a;
  EXPECT_EQ(a.Capacity(), 11);
  for (int i = 0; i < 11; ++i) a.Add(i);
  EXPECT_EQ(a.Capacity(), 11);
  a.Add(11);
  EXPECT_EQ(a.Capacity(), 21);
  EXPECT_EQ(a.GetItemsInContainer(), 12);
  for (int i = 0; i < 12; ++i) EXPECT_EQ(a[i], i);
}

TEST(Arrays, ZeroDeltaStillGrows) {
  MY_TArrayAsVector<double> a(0, 0);
  a.Add(1.5);
  a.Add(2.5);
  EXPECT_EQ(a.GetItemsInContainer(), 2);
  EXPECT_EQ(a[1], 2.5);
}

// Resize to 10 keeps the two items; Reallocate to 3 sets that capacity and leaves no items
// counted.
TEST(Arrays, ReallocateAndResize) {
  MY_TArrayAsVector<int> a(4, 2);
  a.Add(7);
  a.Add(8);
  a.Resize(10);
  EXPECT_EQ(a.Capacity(), 10);
  EXPECT_EQ(a[1], 8);
  a.Reallocate(3);
  EXPECT_EQ(a.Capacity(), 3);
  EXPECT_EQ(a.GetItemsInContainer(), 0);
}

// Ordered by time alone, so equal times tie and the tag shows insertion order.
struct Timed {
  long long time = 0;
  int tag = 0;
  bool operator<(const Timed& o) const { return time < o.time; }
};

// Tags 1 and 3 tie at time 100, and the later one goes after the earlier, giving 4, 2, 1, 3.
TEST(Arrays, SortedArrayKeepsInsertionOrderOfTies) {
  MY_TSArrayAsVector<Timed> s(10, 10);
  s.Add({100, 1});
  s.Add({50, 2});
  s.Add({100, 3});
  s.Add({20, 4});
  ASSERT_EQ(s.GetItemsInContainer(), 4);
  const int expectedTags[] = {4, 2, 1, 3};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(s[i].tag, expectedTags[i]);
}

TEST(Arrays, SortedArrayOutOfRangeReads) {
  MY_TSArrayAsVector<Timed> s(2, 1);  // capacity 3
  s.Add({5, 1});
  s[2].tag = 9;  // inside the capacity: joins the used slots
  EXPECT_EQ(s.GetItemsInContainer(), 3);
  s[7].tag = 4;  // beyond: the spare element
  EXPECT_EQ(s.GetItemsInContainer(), 3);
  EXPECT_EQ(s.spare.tag, 4);
}

// Counts live instances, so a test can see which objects an array deletes.
struct Counted {
  static inline int alive = 0;
  Counted() { ++alive; }
  ~Counted() { --alive; }
};

TEST(Arrays, OwningPointerArrayDeletes) {
  {
    MY_TIArrayAsVector<Counted> owning(1, 1, true);
    for (int i = 0; i < 5; ++i) owning.Add(new Counted);
    EXPECT_EQ(Counted::alive, 5);
    // FlushFast on an owning array deletes every object and empties it; the one added after it
    // goes when the array leaves scope.
    owning.FlushFast();
    EXPECT_EQ(Counted::alive, 0);
    EXPECT_EQ(owning.GetItemsInContainer(), 0);
    owning.Add(new Counted);
  }
  EXPECT_EQ(Counted::alive, 0);
  Counted kept;
  {
    // A borrowing array never deletes the stack object, so one instance stays alive.
    MY_TIArrayAsVector<Counted> borrowing(1, 1, false);
    borrowing.Add(&kept);
  }
  EXPECT_EQ(Counted::alive, 1);
}

}  // namespace
