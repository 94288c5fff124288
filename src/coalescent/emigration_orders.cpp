#include "coalescent/emigration_orders.h"

#include <algorithm>

TEmigrationOrders::TEmigrationOrders(const MY_TArrayAsVector<TMigrationMatrix>& matrices,
                                     int demeCount)
    : numDemes(demeCount) {
  const int numMatrices = matrices.GetItemsInContainer();
  rows.reserve(static_cast<std::size_t>(numMatrices) * static_cast<std::size_t>(numDemes));
  // Room for every destination of every matrix: pages never written are never made
  // resident, whereas growing the list would copy it and hold both copies for a moment.
  std::size_t most = 0;
  for (int m = 0; m < numMatrices; ++m)
    if (matrices[m].hasRows() && matrices[m].size == numDemes)
      most += static_cast<std::size_t>(numDemes) * static_cast<std::size_t>(numDemes - 1);
  sinks.reserve(most);
  for (int m = 0; m < numMatrices; ++m) {
    const TMigrationMatrix& matrix = matrices[m];
    const bool usable = matrix.hasRows() && matrix.size == numDemes;
    bool everyRowFull = usable;
    for (int d = 0; d < numDemes; ++d) {
      addRow(usable ? matrix[d] : nullptr, d);
      everyRowFull = everyRowFull && rows.back().count == numDemes - 1;
    }
    full.push_back(everyRowFull);
  }
}

bool TEmigrationOrders::fullAndAscending(const double* rates, int d) const {
  // Counted without a branch over the parts of the row before and after the diagonal
  // (10^8 rates at 10,000 demes), then across the diagonal.
  auto part = [rates](int from, int to) {
    int bad = 0;
    for (int j = from; j < to; ++j) bad += !(rates[j] > 0);
    for (int j = from + 1; j < to; ++j) bad += rates[j] < rates[j - 1];
    return bad == 0;
  };
  const bool across = d == 0 || d == numDemes - 1 || rates[d + 1] >= rates[d - 1];
  return across && part(0, d) && part(d + 1, numDemes);
}

void TEmigrationOrders::addRow(const double* rates, int d) {
  TRow row;
  row.rates = rates;
  row.first = static_cast<int64_t>(sinks.size());
  if (rates && fullAndAscending(rates, d)) {
    row.inDemeOrder = true;
    row.count = numDemes - 1;
  } else if (rates) {
    // Taken in deme order, then stably sorted: equal rates stay in deme order.
    for (int j = 0; j < numDemes; ++j)
      if (j != d && rates[j] > 0) sinks.push_back(static_cast<int16_t>(j));
    row.count = static_cast<int>(static_cast<int64_t>(sinks.size()) - row.first);
    std::stable_sort(sinks.begin() + row.first, sinks.end(),
                     [rates](int16_t a, int16_t b) { return rates[a] < rates[b]; });
  }
  rows.push_back(row);
}

TEmigrationList TEmigrationOrders::list(int m, int d) const {
  const std::size_t k = static_cast<std::size_t>(m) * static_cast<std::size_t>(numDemes) +
                        static_cast<std::size_t>(d);
  if (m < 0 || d < 0 || d >= numDemes || k >= rows.size()) return TEmigrationList();
  const TRow& row = rows[k];
  if (!row.rates || row.count == 0) return TEmigrationList();
  if (row.inDemeOrder) return TEmigrationList::everyOtherDeme(row.rates, numDemes, d);
  return TEmigrationList::listed(row.rates, sinks.data() + row.first, row.count);
}
