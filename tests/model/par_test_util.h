// Helpers of the model tests: capture of the standard streams, and small parameter
// files assembled section by section so that each case changes only what it tests.
#pragma once

#include <iostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "model/sim_settings.h"
#include "model/time_unit.h"

// The data files of these tests (derived from the examples folder, which sits beside
// tests/ in the source tree).
inline const std::string kModelTestData = ORV_TEST_DATA;

// Redirects std::cout and std::cerr into strings for its lifetime.
class TCapture {
 public:
  TCapture() : oldOut(std::cout.rdbuf(out.rdbuf())), oldErr(std::cerr.rdbuf(err.rdbuf())) {}
  ~TCapture() {
    std::cout.rdbuf(oldOut);
    std::cerr.rdbuf(oldErr);
  }
  std::ostringstream out, err;

 private:
  std::streambuf* oldOut;
  std::streambuf* oldErr;
};

// Run switches of a quiet run (no console echo), the others at their defaults.
inline TRunSwitches quietSwitches() {
  TRunSwitches s;
  s.consoleOutput = false;
  return s;
}

// Puts the console's number format back to that of a fresh stream.
inline void resetConsoleFormat() {
  std::cout.flags(std::ios::dec | std::ios::skipws);
  std::cout.precision(6);
}

// A parameter file by sections; each vector holds the lines after the section's
// comment line.
struct TParText {
  std::string numDemes = "2 demes";
  std::vector<std::string> demes = {"1000", "1000"};
  std::vector<std::string> samples = {"10", "10"};
  std::vector<std::string> growth = {"0", "0"};
  std::string numMatrices = "0";
  std::vector<std::vector<std::string>> matrices;
  std::string numEvents = "0 events";
  std::vector<std::string> events;
  std::string chroms = "1 0";
  std::vector<std::pair<std::string, std::vector<std::string>>> structures = {
      {"1", {"DNA 100 0 1e-7 0.33"}}};

  std::string text() const {
    std::string t = "//Test model\n" + numDemes + "\n//Deme sizes\n";
    for (const auto& l : demes) t += l + "\n";
    t += "//Samples\n";
    for (const auto& l : samples) t += l + "\n";
    t += "//Growth rates\n";
    for (const auto& l : growth) t += l + "\n";
    t += "//Migration matrices\n" + numMatrices + "\n";
    for (const auto& m : matrices) {
      t += "//Matrix\n";
      for (const auto& row : m) t += row + "\n";
    }
    t += "//Historical events\n" + numEvents + "\n";
    for (const auto& l : events) t += l + "\n";
    t += "//Chromosomes\n" + chroms + "\n";
    for (const auto& s : structures) {
      t += "//Blocks\n" + s.first + "\n//Per block\n";
      for (const auto& l : s.second) t += l + "\n";
    }
    return t;
  }
};

// Reads `text` as the parameter file "test.par" into `s`, capturing both streams.
inline bool readText(TSimSettings& s, const std::string& text, std::string* err = nullptr,
                     bool createStructures = true) {
  TCapture capture;
  s.inputFileName = "test.par";
  std::istringstream in(text);
  bool ok = s.readInputFile(in, createStructures, 0, false);
  if (err) *err = capture.err.str();
  return ok;
}
