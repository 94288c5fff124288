// Reading a gene's states from a locus matrix for output: a missing matrix, row or
// column reads as the ancestral state 0, so a short row can never be overrun.
#pragma once

#include <cstdint>
#include <vector>

#include "genetics/locus_array.h"

inline const std::vector<int16_t>* geneRow(const TLocusAsShortIntArray* m, int g) {
  if (m == nullptr || g < 0 || g >= m->numGenes || g >= static_cast<int>(m->rows.size()))
    return nullptr;
  return &m->rows[static_cast<std::size_t>(g)];
}

inline int geneState(const std::vector<int16_t>* row, int k) {
  if (row == nullptr || k < 0 || k >= static_cast<int>(row->size())) return 0;
  return (*row)[static_cast<std::size_t>(k)];
}
