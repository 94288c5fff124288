// TScratchDir: runs a test inside a fresh directory of the build tree and returns
// to the previous working directory afterwards.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <string>

class TScratchDir {
 public:
  explicit TScratchDir(const std::string& name)
      : previous(std::filesystem::current_path()), path(std::string(ORV_SCRATCH) + "/" + name) {
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
    std::filesystem::current_path(path);
  }
  ~TScratchDir() { std::filesystem::current_path(previous); }

  std::filesystem::path previous;
  std::filesystem::path path;
};

inline std::string fileText(const std::filesystem::path& p) {
  std::FILE* f = std::fopen(p.c_str(), "rb");
  if (!f) return "<missing file " + p.string() + ">";
  std::string text;
  char buf[4096];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
  std::fclose(f);
  return text;
}
