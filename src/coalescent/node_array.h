// TNodeArray: a deme's list of genealogy node pointers (its lineages or its sampled
// genes); it does not own the nodes.  Slots above `top` are always null.
#pragma once

#include <vector>

#include "coalescent/node.h"

class TNodeArray {
 public:
  TNodeArray() = default;
  explicit TNodeArray(int capacity) : items(static_cast<std::size_t>(capacity), nullptr) {}

  int size() const { return top + 1; }
  int capacity() const { return static_cast<int>(items.size()); }
  TNode* operator[](int i) const { return items[static_cast<std::size_t>(i)]; }
  TNode*& operator[](int i) { return items[static_cast<std::size_t>(i)]; }

  // Appends; a full array grows to 2 x capacity + 1 slots (1 slot from empty).
  void Add(TNode* node) {
    if (top + 1 == capacity()) grow();
    items[static_cast<std::size_t>(++top)] = node;
  }
  // Removes the last element.
  TNode* popBack() {
    TNode* last = items[static_cast<std::size_t>(top)];
    items[static_cast<std::size_t>(top--)] = nullptr;
    return last;
  }
  // Empties the list, keeping the capacity.
  void clear() {
    for (int i = 0; i <= top; ++i) items[static_cast<std::size_t>(i)] = nullptr;
    top = -1;
  }
  // Raises the capacity to at least n (keeping the elements).
  void reserve(int n) {
    if (n > capacity()) items.resize(static_cast<std::size_t>(n), nullptr);
  }

  std::vector<TNode*> items;  // capacity() slots
  int top = -1;               // index of the last element, -1 when empty

 private:
  void grow();
};
