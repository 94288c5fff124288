// TEmigrationOrders: for every migration matrix of a model, each deme's destinations in
// the order a migrant's destination is drawn (ascending rate, equal rates in ascending
// deme order; zero rates and the diagonal left out).  Built once per model and shared
// by a collection and its copies.  Destinations are listed whether alive or not: the
// walks over a list skip the dead ones, which gives the order of the alive ones.
//
// A row whose positive rates fill every other deme and never decrease along the row
// (an island model, for one) is drawn in deme order and stores nothing; any other row
// stores its destinations, two bytes each.  10,000 demes under a full matrix thus cost
// the matrix's 800 MB and at most 200 MB more, however many copies run.
#pragma once

#include <cstdint>
#include <vector>

#include "coalescent/migr2sink.h"
#include "foundation/array_as_vector.h"
#include "model/migration_matrix.h"

class TEmigrationOrders {
 public:
  // The orders of every matrix of `matrices` for `numDemes` demes; a matrix without rows
  // (or of another size) gives every deme an empty list.  The matrices must outlive the
  // orders and stay unchanged: lists read their rates.
  TEmigrationOrders(const MY_TArrayAsVector<TMigrationMatrix>& matrices, int numDemes);

  // Deme d's list under matrix m (empty for a matrix index not there).
  TEmigrationList list(int m, int d) const;
  // Every rate of matrix m between two different demes is positive: every deme is a
  // destination of every other.
  bool isFull(int m) const {
    return m >= 0 && m < static_cast<int>(full.size()) && full[static_cast<std::size_t>(m)];
  }

 private:
  struct TRow {
    const double* rates = nullptr;  // the matrix row, null when the matrix has no rows
    int64_t first = 0;              // first destination in sinks
    int count = 0;                  // number of destinations
    bool inDemeOrder = false;       // every other deme, in deme order (nothing stored)
  };
  void addRow(const double* rates, int d);
  // Every rate of row d but the diagonal is positive and none is below the one before.
  bool fullAndAscending(const double* rates, int d) const;

  int numDemes = 0;
  std::vector<TRow> rows;      // matrix-major: rows[m * numDemes + d]
  std::vector<int16_t> sinks;  // destinations of the rows that store them
  std::vector<char> full;      // per matrix, see isFull
};
