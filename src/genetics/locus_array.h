// TLocusAsShortIntArray: the allelic states of one chromosome's polymorphic sites for
// the sampled genes of one deme (one row per gene in sample order, one column per site).
#pragma once

#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>

// An allocator whose vectors leave the elements of a resize or a sized construction
// unwritten (default-initialised) rather than zeroed: storage that is filled at once
// is written once.
template <class T>
struct TUnzeroedAllocator : std::allocator<T> {
  template <class U>
  struct rebind {
    using other = TUnzeroedAllocator<U>;
  };
  TUnzeroedAllocator() = default;
  template <class U>
  TUnzeroedAllocator(const TUnzeroedAllocator<U>&) noexcept {}
  template <class U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <class U, class... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
};

class TLocusAsShortIntArray {
 public:
  // Tag of the constructor whose states are left to the caller to write, every one.
  struct TUnfilled {};

  TLocusAsShortIntArray() = default;
  // Every state 0 (ancestral).
  TLocusAsShortIntArray(int genes, int lociInRow)
      : states(cells(genes, lociInRow), int16_t{0}), numGenes(genes), numLociInRow(lociInRow) {}
  // States not written: the caller writes every row.
  TLocusAsShortIntArray(int genes, int lociInRow, TUnfilled)
      : states(cells(genes, lociInRow)), numGenes(genes), numLociInRow(lociInRow) {}

  // State of gene g at polymorphic site k of the chromosome.
  int16_t state(int g, int k) const { return states[cell(g, k)]; }
  int16_t& state(int g, int k) { return states[cell(g, k)]; }
  // Gene g's numLociInRow states; null when the chromosome has no polymorphic site.
  const int16_t* row(int g) const { return states.empty() ? nullptr : states.data() + cell(g, 0); }
  int16_t* row(int g) { return states.empty() ? nullptr : states.data() + cell(g, 0); }

  // The genes' rows one after the other, in one allocation: a chromosome without
  // polymorphic site allocates nothing, so memory follows the sites a chromosome holds.
  std::vector<int16_t, TUnzeroedAllocator<int16_t>> states;
  int numGenes = 0;
  int numLociInRow = 0;

 private:
  static std::size_t cells(int genes, int lociInRow) {
    return static_cast<std::size_t>(genes) * static_cast<std::size_t>(lociInRow);
  }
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
