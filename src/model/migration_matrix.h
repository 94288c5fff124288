// TMigrationMatrix: square matrix of backward migration rates between demes
// (entry [i][j]: deme i to deme j), stored multiplied by kCTTimeUnit.
#pragma once

#include <iosfwd>
#include <vector>

class TMigrationMatrix {
 public:
  // Frees any rows, then size x size zeros; false (with a message) when memory runs out.
  bool allocate_matrix();
  bool de_allocate_matrix();

  double* operator[](int i) { return rows[static_cast<std::size_t>(i)].data(); }
  const double* operator[](int i) const { return rows[static_cast<std::size_t>(i)].data(); }
  bool hasRows() const { return size > 0 && !rows.empty(); }

  // Fixed notation, 7 decimals, width 10, each entry followed by a space; the
  // format flags stay set on the stream afterwards.
  void display_matrix(std::ostream& out) const;

  std::vector<std::vector<double>> rows;  // rows[i][j], rate from deme i to deme j
  int size = 0;                           // number of demes
};

std::ostream& operator<<(std::ostream& out, const TMigrationMatrix& m);
