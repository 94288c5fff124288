// MY_TIArrayAsVector: a growable array of pointers that may own what they point to.
// Owning arrays delete their elements when emptied or destroyed.
#pragma once

#include <vector>

template <class T>
class MY_TIArrayAsVector {
 public:
  MY_TIArrayAsVector() : MY_TIArrayAsVector(10, 10) {}
  MY_TIArrayAsVector(int upper, int growthStep, bool owns = true)
      : items(static_cast<std::size_t>(upper + 1), nullptr),
        delta(growthStep),
        ownsElements(owns) {}
  MY_TIArrayAsVector(const MY_TIArrayAsVector&) = delete;
  MY_TIArrayAsVector& operator=(const MY_TIArrayAsVector&) = delete;
  ~MY_TIArrayAsVector() { deleteArray(); }

  int GetItemsInContainer() const { return count; }
  int Capacity() const { return static_cast<int>(items.size()); }
  T* operator[](int i) const { return items[static_cast<std::size_t>(i)]; }
  void OwnsElements(bool owns) { ownsElements = owns; }

  // Takes p (and, when owning, its ownership); returns the new count.
  int Add(T* p) {
    if (count == Capacity())
      items.resize(static_cast<std::size_t>(Capacity() + (delta > 0 ? delta : 10)), nullptr);
    items[static_cast<std::size_t>(count)] = p;
    return ++count;
  }
  // Deletes owned elements and frees the storage.
  void deleteArray() {
    FlushFast();
    items.clear();
    items.shrink_to_fit();
  }
  // Deletes owned elements, keeps the storage.
  void FlushFast() {
    for (int i = 0; i < count; ++i) {
      if (ownsElements) delete items[static_cast<std::size_t>(i)];
      items[static_cast<std::size_t>(i)] = nullptr;
    }
    count = 0;
  }

  std::vector<T*> items;
  int count = 0;
  int delta = 10;
  bool ownsElements = true;
};
