// TLocusAsShortIntArray: the allelic states of one chromosome's polymorphic sites for
// the sampled genes of one deme (one row per gene in sample order, one column per site).
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

class TLocusAsShortIntArray {
 public:
  TLocusAsShortIntArray() = default;
  TLocusAsShortIntArray(int genes, int lociInRow)
      : states(static_cast<std::size_t>(genes) * static_cast<std::size_t>(lociInRow)),
        numGenes(genes),
        numLociInRow(lociInRow) {}

  // State of gene g at polymorphic site k of the chromosome.
  int16_t state(int g, int k) const { return states[cell(g, k)]; }
  int16_t& state(int g, int k) { return states[cell(g, k)]; }
  // Gene g's numLociInRow states; null when the chromosome has no polymorphic site.
  const int16_t* row(int g) const { return states.empty() ? nullptr : states.data() + cell(g, 0); }
  int16_t* row(int g) { return states.empty() ? nullptr : states.data() + cell(g, 0); }

  // The genes' rows one after the other, in one allocation: a chromosome without
  // polymorphic site allocates nothing, so memory follows the sites a chromosome holds.
  std::vector<int16_t> states;
  int numGenes = 0;
  int numLociInRow = 0;

 private:
  std::size_t cell(int g, int k) const {
    return static_cast<std::size_t>(g) * static_cast<std::size_t>(numLociInRow) +
           static_cast<std::size_t>(k);
  }
};

// The locus matrices of one deme, one per simulated chromosome in chromosome order,
// held by value. A deme copied for a worker starts with an empty list: every batch
// fills its own and the merge moves the matrices into the main collection.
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
  const TLocusAsShortIntArray* operator[](int c) const {
    return &items[static_cast<std::size_t>(c)];
  }
  void Add(TLocusAsShortIntArray m) { items.push_back(std::move(m)); }
  void FlushFast() { items.clear(); }

  std::vector<TLocusAsShortIntArray> items;
};
