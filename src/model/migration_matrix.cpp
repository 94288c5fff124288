#include "model/migration_matrix.h"

#include <iomanip>
#include <iostream>
#include <new>

bool TMigrationMatrix::allocate_matrix() {
  rows.clear();
  if (size <= 0) return true;
  try {
    const auto n = static_cast<std::size_t>(size);
    rows.assign(n, std::vector<double>(n, 0.0));
  } catch (const std::bad_alloc&) {
    rows.clear();
    rows.shrink_to_fit();
    std::cerr << "TMigrationMatrix::allocate_matrix(): memory error !" << std::endl;
    return false;
  }
  return true;
}

bool TMigrationMatrix::de_allocate_matrix() {
  rows.clear();
  rows.shrink_to_fit();
  size = 0;
  return true;
}

void TMigrationMatrix::display_matrix(std::ostream& out) const {
  if (!hasRows()) {
    out << "Matrix contains no data"
        << "\n";
    return;
  }
  for (const std::vector<double>& row : rows) {
    for (double rate : row) {
      // The notation, precision and decimal point stay on the stream: the echo
      // that follows a matrix is written in this format on purpose.
      out.setf(std::ios::fixed, std::ios::floatfield);
      out.precision(7);
      out.setf(std::ios::showpoint);
      out << std::setw(10) << rate << " ";
    }
    out << "\n";
  }
}

std::ostream& operator<<(std::ostream& out, const TMigrationMatrix& m) {
  m.display_matrix(out);
  return out << "\n";
}
