// Replay of a fuzz corpus in the tests: every file of fuzz/<folder> goes through the fuzz
// entry, so every input that once made a reader fail stays a regression test.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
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

// A corpus folder, the fuzz entry its files go through, and the fewest files it holds.
struct TCorpus {
  const char* folder;
  int (*entry)(const uint8_t* data, std::size_t size);
  int atLeast;
};

// Replays every corpus of the table; each must hold at least its number of files.
inline void replayCorpora(std::initializer_list<TCorpus> corpora) {
  for (const TCorpus& corpus : corpora) {
    SCOPED_TRACE(corpus.folder);
    EXPECT_GE(replayCorpus(corpus.folder, corpus.entry), corpus.atLeast);
  }
}
