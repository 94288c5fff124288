// The data line of one sampled gene in a project file, built from the gene's states
// chromosome by chromosome, whether they come from locus matrices or temporary files.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

class TSimSettings;
class TTessalySitePlan;

// One gene's states on one chromosome.  A column beyond numStates reads as the
// ancestral state 0; columns from numColumns on are not written.
struct TGeneChrom {
  const int16_t* states = nullptr;
  int numStates = 0;
  int numColumns = 0;
  bool present = false;  // false: the chromosome has no data for this gene's deme

  int state(int k) const { return k >= 0 && k < numStates ? states[k] : 0; }
};

// "d_i\t1\t" for a gene (or the first gene of individual i with genotypic data);
// the second gene of an individual gets only the two tabs.  `gene` is 0-based.
void appendSampleLabel(std::string& line, int demeIndex, int gene, bool genotypic);
// The states of the sites the plan shows, chromosome after chromosome.
void appendShownSites(std::string& line, const TTessalySitePlan& plan,
                      const std::vector<TGeneChrom>& chroms);
// Every site of every chromosome in position order: shown polymorphic sites with
// their states, all others as the placeholder of the block holding them.
void appendEverySite(std::string& line, const TSimSettings& s, const TTessalySitePlan& plan,
                     const std::vector<TGeneChrom>& chroms);
// Ends the line and hands it to the stream in one write.
void writeSampleLine(std::ostream& out, std::string& line);
