/*
 * Holds Add's growth step: n slots become 2n + 1 null slots (0 to 1, 3 to 7).
 */
#include "coalescent/node_array.h"

void TNodeArray::grow() {
  items.resize(2 * items.size() + 1, nullptr);
}
