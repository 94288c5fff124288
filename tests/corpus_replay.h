// Replay of a fuzz corpus in the tests: every file of fuzz/<folder> goes through the fuzz
// entry, so every input that once made a reader fail stays a regression test.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

// Runs every file of the corpus folder through `entry(data, size)`; returns the number
// of files.
template <class Entry>
int replayCorpus(const char* folder, Entry entry) {
  const std::filesystem::path corpus = std::filesystem::path(ORV_EXAMPLES "/../fuzz") / folder;
  int count = 0;
  for (const auto& file : std::filesystem::directory_iterator(corpus)) {
    if (!file.is_regular_file()) continue;
    SCOPED_TRACE(file.path().string());
    std::ifstream in(file.path(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    entry(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    ++count;
  }
  return count;
}
