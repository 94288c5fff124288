// Scratch directories and whole-file reads for the spectrum tests that write files.
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace sfstest {

// A fresh, empty directory under the test binary's scratch area.
inline std::string scratch(const std::string& name) {
  const std::string dir = std::string(ORV_SCRATCH) + "/" + name;
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

inline std::string slurp(const std::string& name) {
  std::ifstream in(name);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace sfstest
