// The fuzzing entry of the population-map reader of orvenna-sfs, shared by the libFuzzer
// target, the replay executable and the corpus test.  A map is read for a model of 4
// demes.  When the input is accepted, every sample has a deme below the count of demes
// and a line of its own, in file order; when it is refused, the message names the file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <string>

#include "vcf/population_map.h"

namespace popmap_fuzz {

// The first fault in an accepted map, or nullptr.
inline const char* acceptedFault(const TPopulationMap& map) {
  if (map.samples.empty()) return "accepted without a sample";
  if (map.samples.size() != map.demeOfSample.size() || map.samples.size() != map.sampleLines.size())
    return "samples, demes and lines disagree";
  if (map.numDemes < 1 || map.numDemes > 4) return "a count of demes beyond the model";
  for (std::size_t i = 0; i < map.samples.size(); ++i) {
    const int d = map.demeOfSample.at(map.samples[i]);
    if (d < 0 || d >= map.numDemes) return "a sample without a deme of the map";
    if (i > 0 && map.sampleLines[i] <= map.sampleLines[i - 1]) return "lines out of file order";
  }
  if (!map.demeNames.empty() && static_cast<int>(map.demeNames.size()) != map.numDemes)
    return "deme names that are not the demes";
  return nullptr;
}

inline int readPopulationMapInput(const uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  TPopulationMap map;
  std::string error;
  const char* fault = nullptr;
  if (readPopulationMap("fuzz.popmap", text, 4, {}, map, error))
    fault = acceptedFault(map);
  else if (error.rfind("fuzz.popmap", 0) != 0)
    fault = "a refusal that does not name the file";
  if (fault) {
    std::cerr << "popmap_fuzz: " << fault << std::endl;
    std::abort();
  }
  return 0;
}

}  // namespace popmap_fuzz
