// TMigr2Sink: one entry of a deme's emigration list (destination and rate), and
// TEmigrationList, a deme's emigration list: its destinations in the order a migrant's
// destination is drawn, ascending rate with equal rates in ascending deme order.  A list
// is a view: the order belongs to the model's TEmigrationOrders and the rates to the
// migration matrix, both shared by a collection and all its copies, so a list costs
// nothing per entry.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>

class TMigr2Sink {
 public:
  double rate = 0;   // migration rate per time unit from the owning deme to the sink
  int16_t sink = 0;  // destination deme
};

class TEmigrationList {
 public:
  TEmigrationList() = default;  // no destination
  // Every deme but `self`, in deme order (a row whose rates never decrease along it).
  static TEmigrationList everyOtherDeme(const double* row, int numDemes, int self) {
    TEmigrationList list;
    list.row = row;
    list.count = numDemes > 0 ? numDemes - 1 : 0;
    list.self = self;
    return list;
  }
  // The `count` destinations listed in `sinks`, in that order.
  static TEmigrationList listed(const double* row, const int16_t* sinks, int count) {
    TEmigrationList list;
    list.row = row;
    list.sinks = sinks;
    list.count = count;
    return list;
  }

  int size() const { return count; }
  bool empty() const { return count == 0; }
  TMigr2Sink operator[](int k) const {
    const int j = sinks ? sinks[k] : (k < self ? k : k + 1);
    return TMigr2Sink{row[j], static_cast<int16_t>(j)};
  }

  // Calls visit(entry) for each entry in order until it returns true; true if one did.
  // The hot walks of the engine (a deme's rate, a migrant's destination) use it: a list
  // in deme order is then two plain runs over the matrix row.
  template <class F>
  bool forEachUntil(F&& visit) const {
    if (count == 0) return false;
    if (sinks) {
      for (int k = 0; k < count; ++k)
        if (visit(TMigr2Sink{row[sinks[k]], sinks[k]})) return true;
      return false;
    }
    const int numDemes = count + 1;
    for (int j = 0; j < self; ++j)
      if (visit(TMigr2Sink{row[j], static_cast<int16_t>(j)})) return true;
    for (int j = self + 1; j < numDemes; ++j)
      if (visit(TMigr2Sink{row[j], static_cast<int16_t>(j)})) return true;
    return false;
  }

  class const_iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = TMigr2Sink;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = TMigr2Sink;
    const_iterator(const TEmigrationList* owner, int index) : list(owner), k(index) {}
    TMigr2Sink operator*() const { return (*list)[k]; }
    const_iterator& operator++() {
      ++k;
      return *this;
    }
    bool operator==(const const_iterator& o) const { return k == o.k; }
    bool operator!=(const const_iterator& o) const { return k != o.k; }

   private:
    const TEmigrationList* list;
    int k;
  };
  const_iterator begin() const { return const_iterator(this, 0); }
  const_iterator end() const { return const_iterator(this, count); }

 private:
  const double* row = nullptr;     // the matrix row of the owning deme
  const int16_t* sinks = nullptr;  // the order, or null for every other deme in deme order
  int count = 0;
  int self = -1;  // the owning deme, skipped in deme order
};
