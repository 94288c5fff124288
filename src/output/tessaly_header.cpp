// First line, profile and sample framing of the project files.
#include "output/tessaly_header.h"

#include <ostream>
#include <string>

#include "coalescent/deme_collection.h"
#include "genetics/text_append.h"
#include "model/block.h"
#include "model/sim_settings.h"

// The line is built in a string and written with one insertion.
void write_Tessaly_first_line(std::ostream& out, const char* generationDigit) {
  std::string line = "#Tessaly input file written by the simulation program orvenna ver. ";
  line += generationDigit;
  line += '\n';
  out << line;
}

// DNA and SNP data are both written as sequences with no separator between sites;
// every other type is a list of numbers separated by spaces.
static const char* profileDataType(int dataType) {
  switch (dataType) {
    case MICROSAT:
      return "\tDataType=MICROSAT\n\tLocusSeparator=WHITESPACE\n";
    case RFLP:
      return "\tDataType=RFLP\n\tLocusSeparator=WHITESPACE\n";
    // SNP data is declared as DNA in the profile, written as a sequence with no separator.
    case DNA:
    case SNP:
      return "\tDataType=DNA\n\tLocusSeparator=NONE\n";
    // Any type not listed here is declared STANDARD, with its values separated by whitespace.
    default:
      return "\tDataType=STANDARD\n\tLocusSeparator=WHITESPACE\n";
  }
}

void write_Tessaly_header(int numSamples, int dataType, std::ostream& out, bool genotypic,
                          bool phased) {
  std::string text = "\n[Profile]\n\tTitle=\"A series of simulated samples\"\n\tNbSamples=";
  appendInt(text, numSamples);
  text += "\n\n";
  // Both flags are written as 1 or 0.
  text += genotypic ? "\tGenotypicData=1\n" : "\tGenotypicData=0\n";
  text += phased ? "\tGameticPhase=1\n" : "\tGameticPhase=0\n";
  text += "\tRecessiveData=0\n";
  text += profileDataType(dataType);
  // The text ends just after the [[Samples]] heading; each sample then adds its own header and
  // footer.
  text += "\tMissingData='?'\n\n[Data]\n\t[[Samples]]\n";
  out << text;
}

void write_Tessaly_sample_header(int sampleNumber, int sampleSize, std::ostream& out,
                                 bool genotypic) {
  std::string text = "\t\tSampleName=\"Sample ";
  appendInt(text, sampleNumber);
  text += "\"\n\t\tSampleSize=";
  // With genotypic data the size counts individuals, so integer division gives 6 genes as 3 and an
  // odd 5 as 2.
  appendInt(text, genotypic ? sampleSize / 2 : sampleSize);
  text += "\n\t\tSampleData= {\n";
  out << text;
}

void write_Tessaly_sample_footer(std::ostream& out) {
  out << "\n}\n";
}

int tessalyDataType(const TSimSettings& s) {
  // STANDARD is returned when there is no mixed-type flag or no block structure to look at.
  if (s.hasMixedDataTypes.empty() || s.blocks.empty()) return STANDARD;
  if (s.hasMixedDataTypes[0]) return STANDARD;
  if (s.blocks[0].GetItemsInContainer() == 0) return STANDARD;
  // The type of the first block of the first structure stands for the whole file.
  return s.blocks[0][0].dataType;
}

int numSampledDemes(const TDemeCollection& c) {
  int n = 0;
  // Demes with a sample size of zero or less are not counted, matching the demes that get a sample
  // written.
  for (const TDeme& d : c.demes)
    if (d.sampleSize > 0) ++n;
  return n;
}

void writeTessalyProjectHead(std::ostream& out, const TDemeCollection& c, const TSimSettings& s,
                             bool genotypic, bool phased, const char* generationDigit) {
  // The first line must come before the profile.
  write_Tessaly_first_line(out, generationDigit);
  write_Tessaly_header(numSampledDemes(c), tessalyDataType(s), out, genotypic, phased);
}
