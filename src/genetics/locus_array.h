// TLocusAsShortIntArray: the allelic states of one chromosome's polymorphic sites for
// the sampled genes of one deme (one row per gene in sample order, one column per site).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class TLocusAsShortIntArray {
 public:
  TLocusAsShortIntArray(int numGenes, int numLociInRow)
      : rows(static_cast<std::size_t>(numGenes)), numGenes(numGenes), numLociInRow(numLociInRow) {}

  // State of gene g at polymorphic site k of the chromosome.
  int16_t state(int g, int k) const {
    return rows[static_cast<std::size_t>(g)][static_cast<std::size_t>(k)];
  }

  // rows[g] is empty when the gene had no states (or the chromosome no polymorphic site).
  std::vector<std::vector<int16_t>> rows;
  int numGenes = 0;
  int numLociInRow = 0;
};

// The locus matrices of one deme, one per simulated chromosome in chromosome order.
// A deme copied for a worker starts with an empty list: every batch fills its own
// and the merge moves the matrices into the main collection.
class TLocusList {
 public:
  TLocusList() = default;
  TLocusList(const TLocusList&) {}
  TLocusList& operator=(const TLocusList& other) {
    if (this != &other) items.clear();
    return *this;
  }
  TLocusList(TLocusList&&) = default;
  TLocusList& operator=(TLocusList&&) = default;

  int GetItemsInContainer() const { return static_cast<int>(items.size()); }
  TLocusAsShortIntArray* operator[](int c) const {
    return items[static_cast<std::size_t>(c)].get();
  }
  void Add(std::unique_ptr<TLocusAsShortIntArray> m) { items.push_back(std::move(m)); }
  void FlushFast() { items.clear(); }

  std::vector<std::unique_ptr<TLocusAsShortIntArray>> items;
};
