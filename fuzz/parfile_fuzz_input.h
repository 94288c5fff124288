// The fuzzing entry of the parameter-file reader, shared by the libFuzzer target, the
// replay executable and the corpus test: reads the input as a parameter file, and when
// it is accepted reads it again into the same settings object, which must succeed and
// give the same records (nothing may be left over from the first reading).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>

#include "model/sim_settings.h"
#include "null_buffer.h"

namespace parfile_fuzz {

inline std::string describeModel(const TSimSettings& s) {
  std::ostringstream o;
  o << s.numDemes << ' ' << s.totSampleSize << ' ' << s.numEvents << ' ' << s.numIndependentChroms
    << ' ' << s.numChromStructures << ' ' << s.numMigMat << ' ' << s.numSFSPools << ' '
    << s.connectablePops.GetItemsInContainer() << ' ' << s.popToConnect << ' '
    << s.migrMatrices.GetItemsInContainer() << '|';
  for (int i = 0; i < s.numDemes; ++i)
    o << s.demeSizes[i] << ',' << s.sampleSizes[i] << ',' << s.sampleAges[i] << ','
      << s.deathTimes[i] << ',' << s.admixedDemes.items[static_cast<std::size_t>(i)] << ','
      << s.sfsPools[static_cast<std::size_t>(i)] << ';';
  o << '|';
  for (int k = 0; k < s.numEvents; ++k)
    o << s.events[k].time << ',' << s.events[k].source << ',' << s.events[k].sink << ';';
  for (int st = 0; st < s.numChromStructures; ++st) {
    const auto u = static_cast<std::size_t>(st);
    o << '|' << s.numBlocks[u] << ',' << s.blocks[u].GetItemsInContainer() << ','
      << s.blockLengths[u].GetItemsInContainer() << ',' << s.totNumSites[u] << ','
      << s.totRecRate[u] << ',' << s.totMutRate[u] << ',' << s.hasMixedDataTypes[u];
  }
  return o.str();
}

inline int readParFileInput(const uint8_t* data, std::size_t size) {
  static fuzz_support::TNullBuffer sink;
  std::streambuf* oldOut = std::cout.rdbuf(&sink);
  std::streambuf* oldErr = std::cerr.rdbuf(&sink);
  TRunSwitches switches;
  switches.consoleOutput = false;
  switches.compDAF = true;  // lets FREQ blocks through
  switches.compMAF = true;

  const std::string text(reinterpret_cast<const char*>(data), size);
  TSimSettings s(switches);
  std::istringstream first(text);
  if (s.readInputFile(first, true, 0, false)) {
    const std::string once = describeModel(s);
    std::istringstream second(text);
    if (!s.readInputFile(second, false, 0, false) || describeModel(s) != once) {
      std::cout.rdbuf(oldOut);
      std::cerr.rdbuf(oldErr);
      std::cerr << "parfile_fuzz: a second reading of an accepted file differs" << std::endl;
      std::abort();
    }
  }
  std::cout.rdbuf(oldOut);
  std::cerr.rdbuf(oldErr);
  return 0;
}

}  // namespace parfile_fuzz
