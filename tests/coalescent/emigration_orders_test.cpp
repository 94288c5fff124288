// A deme's emigration list: its destinations in drawing order (ascending rate, equal
// rates in deme order, no zero rate, not itself), whatever the row looks like and
// whether the row is stored or drawn in deme order.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <utility>
#include <vector>

#include "coalescent/emigration_orders.h"

namespace {

// Wraps the given rows as matrix 0 of a one-matrix list, its size taken from the row count.
MY_TArrayAsVector<TMigrationMatrix> matrixList(const std::vector<std::vector<double>>& rates) {
  MY_TArrayAsVector<TMigrationMatrix> list(1, 1);
  TMigrationMatrix m;
  m.size = static_cast<int>(rates.size());
  m.rows = rates;
  list.Add(std::move(m));
  return list;
}

// Reads the list three ways (range loop, forEachUntil, indexing) and fails the test unless all
// agree; returns the (rate, sink) pairs in list order.
std::vector<std::pair<double, int>> walk(const TEmigrationList& list) {
  std::vector<std::pair<double, int>> entries;
  for (const TMigr2Sink e : list) entries.emplace_back(e.rate, e.sink);
  // Indexing and the engine's walk agree with the iteration.
  std::vector<std::pair<double, int>> visited;
  list.forEachUntil([&](TMigr2Sink e) {
    visited.emplace_back(e.rate, e.sink);
    // Returning false keeps the walk going, so every entry is visited.
    return false;
  });
  EXPECT_EQ(visited, entries);
  for (int k = 0; k < list.size(); ++k) {
    EXPECT_EQ(list[k].sink, entries[static_cast<std::size_t>(k)].second);
    EXPECT_EQ(list[k].rate, entries[static_cast<std::size_t>(k)].first);
  }
  return entries;
}

// The drawing order built the plain way: positive rates in deme order, stably sorted.
std::vector<std::pair<double, int>> expectedOrder(const std::vector<double>& row, int self) {
  std::vector<std::pair<double, int>> entries;
  for (int j = 0; j < static_cast<int>(row.size()); ++j)
    if (j != self && row[static_cast<std::size_t>(j)] > 0)
      entries.emplace_back(row[static_cast<std::size_t>(j)], j);
  // The stable sort keeps deme order among equal rates: row {3, 0, 1, 3, 1} of deme 1 gives sinks
  // 2, 4, 0, 3.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  return entries;
}

}  // namespace

TEST(EmigrationOrders, RowsOfEveryShapeGiveTheDrawingOrder) {
  struct Case {
    const char* what;
    std::vector<double> row;  // row of deme 1
    std::vector<int> sinks;
  };
  const std::vector<Case> cases = {
      {"island", {5, 0, 5, 5, 5}, {0, 2, 3, 4}},
      {"ascending along the row", {1, 7, 2, 3, 3}, {0, 2, 3, 4}},
      {"descending", {9, 0, 7, 4, 1}, {4, 3, 2, 0}},
      {"ties after smaller rates", {3, 0, 1, 3, 1}, {2, 4, 0, 3}},
      {"zeros left out", {0, 0, 2, 0, 1}, {4, 2}},
      {"ascending with a zero", {1, 0, 0, 2, 3}, {0, 3, 4}},
      {"no destination", {0, 4, 0, 0, 0}, {}},
  };
  for (const Case& c : cases) {
    // Every other row is all 1.0, so only deme 1's row varies; its own entry is sometimes nonzero
    // (7 in the ascending case) to show that self is left out.
    std::vector<std::vector<double>> rows(5, std::vector<double>(5, 1.0));
    rows[1] = c.row;
    const auto matrices = matrixList(rows);
    const TEmigrationOrders orders(matrices, 5);
    std::vector<int> sinks;
    // list(0, 1) is the order of deme 1 under matrix 0.
    for (const auto& e : walk(orders.list(0, 1))) sinks.push_back(e.second);
    EXPECT_EQ(sinks, c.sinks) << c.what;
  }
}

TEST(EmigrationOrders, MatchesTheSortedListOnRandomMatrices) {
  std::mt19937 gen(7);
  // Zero appears twice to make absent destinations common, and 2e-3 twice to force ties.
  const std::vector<double> values = {0, 0, 1e-3, 2e-3, 2e-3, 5e-2, 1};
  std::uniform_int_distribution<std::size_t> pick(0, values.size() - 1);
  // One deme has no destination at all; islands (all 0.5) give every deme full lists of n - 1
  // sinks.
  for (int n : {1, 2, 3, 7, 40}) {
    for (bool islands : {false, true}) {
      std::vector<std::vector<double>> rows(static_cast<std::size_t>(n));
      for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
          rows[static_cast<std::size_t>(i)].push_back(islands ? 0.5 : values[pick(gen)]);
      const auto matrices = matrixList(rows);
      const TEmigrationOrders orders(matrices, n);
      // isFull(0) must hold exactly when every deme reaches all n - 1 others; with n = 1 the empty
      // lists count as full.
      bool full = true;
      for (int d = 0; d < n; ++d) {
        const auto expected = expectedOrder(rows[static_cast<std::size_t>(d)], d);
        EXPECT_EQ(walk(orders.list(0, d)), expected) << n << " demes, deme " << d;
        full = full && static_cast<int>(expected.size()) == n - 1;
      }
      EXPECT_EQ(orders.isFull(0), full) << n << " demes";
    }
  }
}

TEST(EmigrationOrders, MatricesWithoutRowsOrOfAnotherSizeGiveNoDestination) {
  MY_TArrayAsVector<TMigrationMatrix> matrices(2, 1);
  TMigrationMatrix rowless;
  rowless.size = 3;
  matrices.Add(std::move(rowless));
  matrices.Add(matrixList({{0, 1}, {1, 0}})[0]);
  const TEmigrationOrders orders(matrices, 3);
  // Matrix 0 has no rows, matrix 1 is 2 x 2 in a 3-deme collection, and index 2 names no matrix:
  // every one must give an empty list.
  for (int m = 0; m < 3; ++m)
    for (int d = 0; d < 3; ++d) EXPECT_TRUE(walk(orders.list(m, d)).empty()) << m << " " << d;
  EXPECT_FALSE(orders.isFull(0));
}
