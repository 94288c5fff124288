// TCallableRegions: the stretches of each chromosome where every site was callable,
// read from a BED file (chromosome, 0-based start, end exclusive).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

class TCallableRegions {
 public:
  // Reads `text` (the content of the file `fileName`); lines that are empty, start with
  // '#', "track" or "browser" are passed over, extra columns are ignored.  False with
  // `error` naming the file and line on a line without chromosome, start and end, or
  // with an end not beyond its start.
  bool read(const std::string& fileName, const std::string& text, std::string& error);
  // Site `position` (0-based) of chromosome `chrom` lies in a region.
  bool contains(const std::string& chrom, int64_t position) const;
  // Sites covered, overlaps counted once (at most the largest int64_t).
  int64_t numSites() const;
  // Chromosome `chrom` has a region.
  bool hasChromosome(const std::string& chrom) const { return regions.count(chrom) != 0; }
  // The chromosomes with a region, in name order.
  std::vector<std::string> chromosomes() const;

 private:
  // Per chromosome, disjoint regions [start, end) in ascending order.
  std::map<std::string, std::vector<std::pair<int64_t, int64_t>>> regions;
};
