// Scratch directories for whole runs of the executable: a model written as model.par,
// the run itself, and the files it leaves in the output directory "model".
#pragma once

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "program_runner.h"

namespace simrun {

namespace fs = std::filesystem;

inline std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The lines of a text, without their line ends.
inline std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> result;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) result.push_back(line);
  return result;
}

// Two demes of 10 genes exchanging migrants, joined at 2000 generations.
inline std::string twoDemeModel(int numChroms,
                                const std::string& block = "DNA 1000 0 2.5e-8 0.33") {
  return "//two demes\n2\n//sizes\n10000\n10000\n//samples\n10\n10\n//growth\n0\n0\n"
         "//matrices\n1\n//matrix 0\n0 0.0005\n0.0005 0\n//events\n1 event\n2000 1 0 1 1 0 0\n"
         "//chromosomes\n" +
         std::to_string(numChroms) + " 0\n//blocks\n1\n//block\n" + block + "\n";
}

// Files of a run folder: name and text.
using TFiles = std::vector<std::pair<std::string, std::string>>;

// A fresh directory ORV_SCRATCH/simruns/name holding the given files.
inline fs::path prepareFiles(const std::string& name, const TFiles& files) {
  fs::path dir = fs::path(ORV_SCRATCH) / "simruns" / name;
  fs::remove_all(dir);
  fs::create_directories(dir);
  for (const auto& file : files) std::ofstream(dir / file.first) << file.second;
  return dir;
}

// A fresh directory ORV_SCRATCH/simruns/name holding `model` as model.par, and the
// companion files (observed spectra) given.
inline fs::path prepare(const std::string& name, const std::string& model, TFiles companions = {}) {
  companions.emplace_back("model.par", model);
  return prepareFiles(name, companions);
}

inline TProgramResult run(const fs::path& dir, const std::vector<std::string>& args) {
  fs::path capture = dir.parent_path() / (dir.filename().string() + "_capture");
  fs::create_directories(capture);
  return runProgram(ORV_BINARY, args, dir.string(), capture.string());
}

// Replaces what follows each `marker` up to `stop` (or the line end) by "T".
inline std::string mask(std::string text, const std::string& marker, char stop = '\n') {
  for (std::size_t at = text.find(marker); at != std::string::npos;
       at = text.find(marker, at + 1)) {
    const std::size_t from = at + marker.size();
    const std::size_t to = std::min(text.find(stop, from), text.find('\n', from));
    text.replace(from, (to == std::string::npos ? text.size() : to) - from, "T");
  }
  return text;
}

// Every file of the output directory by name, with the texts that vary from run to run
// (timings, the start time of the MRCA report) masked.
inline std::map<std::string, std::string> outputs(const fs::path& dir) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(dir / "model"))
    files[entry.path().filename().string()] =
        mask(mask(readFile(entry.path()), "done in ", ' '), "started on ");
  return files;
}

// Runs `model` once per thread count of `threads` (run k in directory name_<count>),
// adding "-c <count>" to `args`, and checks that every run succeeds and leaves the same
// files as the first; returns the first run's files.
inline std::map<std::string, std::string> expectSameOutputsWhateverTheThreads(
    const std::string& name, const std::string& model, const std::vector<std::string>& args,
    const std::vector<std::string>& threads, const TFiles& companions = {}) {
  std::map<std::string, std::string> reference;
  for (const std::string& count : threads) {
    SCOPED_TRACE("-c " + count);
    fs::path dir = prepare(name + "_" + count, model, companions);
    std::vector<std::string> withThreads = args;
    withThreads.insert(withThreads.end(), {"-c", count});
    TProgramResult r = run(dir, withThreads);
    EXPECT_EQ(r.status, 0) << r.err;
    std::map<std::string, std::string> files = outputs(dir);
    if (reference.empty())
      reference = files;
    else
      EXPECT_TRUE(files == reference) << "outputs differ from the run with -c " << threads[0];
  }
  return reference;
}

// The best values of an estimation run in `dir`: the line after the header of
// model/model.bestlhoods, by column.
inline std::vector<double> bestValues(const fs::path& dir) {
  const std::vector<std::string> text = lines(readFile(dir / "model" / "model.bestlhoods"));
  std::vector<double> values;
  if (text.size() < 2) return values;
  std::istringstream in(text[1]);
  for (double v; in >> v;) values.push_back(v);
  return values;
}

}  // namespace simrun
