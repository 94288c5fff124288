// MY_TSArrayAsVector: a growable array kept in ascending order as elements are added.
// Elements with equal keys keep their order of insertion (T supplies operator<).
#pragma once

#include <utility>
#include <vector>

template <class T>
class MY_TSArrayAsVector {
 public:
  MY_TSArrayAsVector() : MY_TSArrayAsVector(10, 10) {}
  MY_TSArrayAsVector(int upper, int growthStep)
      : items(static_cast<std::size_t>(upper + 1)), delta(growthStep) {}

  int GetItemsInContainer() const { return count; }
  int Capacity() const { return static_cast<int>(items.size()); }

  // Reads past the used slots: inside the capacity the slot joins the used
  // ones; beyond it the spare element is returned.
  T& operator[](int i) {
    if (i < 0 || i >= Capacity()) return spare;
    if (i >= count) count = i + 1;
    return items[static_cast<std::size_t>(i)];
  }
  const T& operator[](int i) const {
    if (i < 0 || i >= Capacity()) return spare;
    return items[static_cast<std::size_t>(i)];
  }

  int Add(const T& x) {
    if (count == Capacity())
      items.resize(static_cast<std::size_t>(Capacity() + (delta > 0 ? delta : 10)));
    int pos = count++;
    items[static_cast<std::size_t>(pos)] = x;
    while (pos > 0 && items[pos] < items[pos - 1]) {
      std::swap(items[pos], items[pos - 1]);
      --pos;
    }
    return count;
  }
  void Flush() { count = 0; }

  std::vector<T> items;
  int count = 0;
  int delta = 10;
  T spare{};
};
