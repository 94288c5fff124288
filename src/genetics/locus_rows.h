// Reading a gene's states from a locus matrix for output: a missing matrix, row or
// column reads as the ancestral state 0, so a short row can never be overrun.
#pragma once

#include <cstdint>

#include "genetics/locus_array.h"

// One gene's states at the polymorphic sites of a chromosome (none when empty).
struct TGeneRow {
  const int16_t* states = nullptr;
  int size = 0;
};

inline TGeneRow geneRow(const TLocusAsShortIntArray* m, int g) {
  if (m == nullptr || g < 0 || g >= m->numGenes || m->numLociInRow == 0) return {};
  return {m->row(g), m->numLociInRow};
}

inline int geneState(const TGeneRow& row, int k) {
  if (row.states == nullptr || k < 0 || k >= row.size) return 0;
  return row.states[k];
}
