// MY_TArrayAsVector: a growable array of values that grows by a fixed step.
// Every slot up to the capacity is constructed; `count` slots are in use.
#pragma once

#include <type_traits>
#include <utility>
#include <vector>

// std::vector<bool> hands out proxies, not references: bool arrays store this slot
// instead so that operator[] can return a bool&.
struct TBoolSlot {
  TBoolSlot() = default;
  TBoolSlot(bool b) : value(b) {}  // NOLINT: converts like the bool it stands for
  operator bool() const { return value; }
  bool value = false;
};
template <class T>
using TArraySlot = std::conditional_t<std::is_same_v<T, bool>, TBoolSlot, T>;

template <class T>
class MY_TArrayAsVector {
 public:
  MY_TArrayAsVector() : MY_TArrayAsVector(10, 10) {}
  // Capacity upper + 1, as the arrays of this system are sized by their last index.
  MY_TArrayAsVector(int upper, int growthStep)
      : items(static_cast<std::size_t>(upper + 1)), initialCapacity(upper + 1), delta(growthStep) {}

  int GetItemsInContainer() const { return count; }
  int Capacity() const { return static_cast<int>(items.size()); }
  int Delta() const { return delta; }
  bool IsEmpty() const { return count == 0; }

  T& operator[](int i) { return ref(items[static_cast<std::size_t>(i)]); }
  const T& operator[](int i) const { return ref(items[static_cast<std::size_t>(i)]); }

  // Stores x at position count, growing by `delta` slots when full.  An array
  // built with a delta of 0 still grows, by 10 slots, rather than overrun.
  int Add(const T& x) {
    if (count == Capacity()) Resize(Capacity() + (delta > 0 ? delta : 10));
    items[static_cast<std::size_t>(count)] = x;
    return ++count;
  }
  // The same, taking over x's storage (large elements are not copied).
  int Add(T&& x) {
    if (count == Capacity()) Resize(Capacity() + (delta > 0 ? delta : 10));
    items[static_cast<std::size_t>(count)] = std::move(x);
    return ++count;
  }

  // Discards everything: n fresh default slots, none in use.
  void Reallocate(int n) {
    std::vector<TArraySlot<T>> fresh(static_cast<std::size_t>(n > 0 ? n : 0));
    items.swap(fresh);
    count = 0;
  }
  // New storage of n slots keeping the first min(n, capacity) elements.
  void Resize(int n) {
    if (n < 0) n = 0;
    items.resize(static_cast<std::size_t>(n));
    if (count > n) count = n;
  }
  void ResizeCarefully(int n) { Resize(n); }
  void directMemCopy(const MY_TArrayAsVector& other) {
    items = other.items;
    count = other.count;
    delta = other.delta;
  }
  static T& ref(TArraySlot<T>& slot) {
    if constexpr (std::is_same_v<T, bool>)
      return slot.value;
    else
      return slot;
  }
  static const T& ref(const TArraySlot<T>& slot) {
    if constexpr (std::is_same_v<T, bool>)
      return slot.value;
    else
      return slot;
  }

  // Keeps the storage, forgets the elements.
  void Flush() { count = 0; }
  void Destroy(int i) {
    if (i < 0 || i >= count) return;
    for (int k = i; k + 1 < count; ++k) items[k] = std::move(items[k + 1]);
    --count;
  }

  std::vector<TArraySlot<T>> items;  // all capacity slots
  int initialCapacity = 11;
  int count = 0;
  int lowerIndex = 0;
  int delta = 10;
};
