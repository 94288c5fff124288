// The fuzzing entry of the callable-regions (BED) reader of orvenna-sfs, shared by the
// libFuzzer target, the replay executable and the corpus test.  When the input is
// accepted, every region of a data line is callable at its first and last site and not
// just before or after it unless another region covers that site, and the sites counted
// are at most the sum of the regions' lengths; when it is refused, the message names the
// file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "vcf/callable_regions.h"

namespace bed_fuzz {

struct TRegion {
  std::string chrom;
  int64_t start, end;
};

// The data lines as the reader takes them (a line it accepts has these three fields).
inline std::vector<TRegion> dataLines(const std::string& text) {
  std::vector<TRegion> regions;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    std::istringstream fields(line);
    TRegion r{"", 0, 0};
    if (!(fields >> r.chrom) || r.chrom[0] == '#' || r.chrom == "track" || r.chrom == "browser")
      continue;
    if (fields >> r.start >> r.end) regions.push_back(r);
  }
  return regions;
}

inline bool coveredByAnother(const std::vector<TRegion>& regions, const std::string& chrom,
                             int64_t site) {
  for (const TRegion& r : regions)
    if (r.chrom == chrom && site >= r.start && site < r.end) return true;
  return false;
}

// The first fault of accepted regions, or nullptr.
inline const char* acceptedFault(const TCallableRegions& callable, const std::string& text) {
  const std::vector<TRegion> regions = dataLines(text);
  long double total = 0;
  for (const TRegion& r : regions) {
    total += static_cast<long double>(r.end - r.start);
    if (!callable.contains(r.chrom, r.start) || !callable.contains(r.chrom, r.end - 1))
      return "a region not callable at its ends";
    if (!callable.hasChromosome(r.chrom)) return "a region's chromosome unknown";
    for (int64_t outside : {r.start - 1, r.end})
      if (callable.contains(r.chrom, outside) != coveredByAnother(regions, r.chrom, outside))
        return "a site beside a region callable without a region";
  }
  if (static_cast<long double>(callable.numSites()) > total || callable.numSites() < 0)
    return "sites miscounted";
  return nullptr;
}

inline int readBedInput(const uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  TCallableRegions callable;
  std::string error;
  const char* fault = nullptr;
  if (callable.read("fuzz.bed", text, error))
    fault = acceptedFault(callable, text);
  else if (error.rfind("fuzz.bed", 0) != 0)
    fault = "a refusal that does not name the file";
  if (fault) {
    std::cerr << "bed_fuzz: " << fault << std::endl;
    std::abort();
  }
  return 0;
}

}  // namespace bed_fuzz
