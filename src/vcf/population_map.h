// TPopulationMap: which deme each sample of a VCF belongs to, read from a two-column
// text file (sample name, then a deme index or a deme name).
#pragma once

#include <map>
#include <string>
#include <vector>

struct TPopulationMap {
  // Deme of each sample named by the map, by name.
  std::map<std::string, int> demeOfSample;
  // Samples in the order of the file, with their lines (for reports).
  std::vector<std::string> samples;
  std::vector<int> sampleLines;
  // Number of deme indices in use: 1 + the largest index (demes without a sample in
  // between stay unsampled, as ghost demes of a model are).
  int numDemes = 0;
  // Names of the demes when the map names them (index = position in the order given,
  // else order of first appearance); empty when the map gives indices.
  std::vector<std::string> demeNames;

  // The deme a text names: an index, or one of demeNames; -1 when it names none.
  int demeIndex(const std::string& text) const;
  // "deme 2", or "deme 2 (north)" when the map names its demes.
  std::string demeLabel(int deme) const;
};

// Reads `text` (the content of the file `fileName`): one sample a line, its name and its
// deme separated by blanks; empty lines and lines starting with '#' are passed over, and
// a UTF-8 byte-order mark at the start is dropped.
// The demes are all indices (0, 1, ...) or all names.  With maxDemes > 0 an index of
// maxDemes or more is refused.  A non-empty `order` names the demes in the order of their
// indices (names it lists without a sample are demes without sample).  False with `error`
// naming the file and line on a line of one or more than two fields, a repeated sample, a
// negative index, indices mixed with names, an index beyond maxDemes, a name missing from
// `order`, an `order` given for a map of indices, or a map without any sample.
bool readPopulationMap(const std::string& fileName, const std::string& text, int maxDemes,
                       const std::vector<std::string>& order, TPopulationMap& map,
                       std::string& error);
