#include "coalescent/node_array.h"

void TNodeArray::grow() {
  items.resize(2 * items.size() + 1, nullptr);
}

void TNodeArray::assignFrom(const TNodeArray& other) {
  if (capacity() < other.capacity()) items.resize(other.items.size(), nullptr);
  for (int i = 0; i <= other.top; ++i) items[static_cast<std::size_t>(i)] = other[i];
  for (int i = other.top + 1; i <= top; ++i) items[static_cast<std::size_t>(i)] = nullptr;
  top = other.top;
}
