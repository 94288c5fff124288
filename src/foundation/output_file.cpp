#include "foundation/output_file.h"

#include <iostream>

namespace {

bool report(const char* what, const std::string& name) {
#pragma omp critical
  std::cerr << "Unable to " << what << " output file " << name << std::endl;
  return false;
}

}  // namespace

bool flushOutputFile(std::ofstream& out, const std::string& name) {
  if (!out.is_open()) return report("open", name);
  out.flush();
  return out.good() || report("write", name);
}

bool closeOutputFile(std::ofstream& out, const std::string& name) {
  if (!out.is_open()) return report("open", name);
  out.flush();
  const bool written = out.good();
  out.close();
  return (written && !out.fail()) || report("write", name);
}
