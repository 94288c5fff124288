// The fixed parts of a sample data project file (Tessaly format): first line, profile,
// the header and footer of each sample.
#pragma once

#include <iosfwd>

class TDemeCollection;
class TSimSettings;

// "#Tessaly input file written by ... ver. " + the program's generation digit.
void write_Tessaly_first_line(std::ostream& out, const char* generationDigit);
// The profile and the start of the data section, ending with the samples heading.
void write_Tessaly_header(int numSamples, int dataType, std::ostream& out, bool genotypic,
                          bool phased);
// sampleNumber is the 1-based deme number; sampleSize counts gene copies (halved
// for genotypic data).
void write_Tessaly_sample_header(int sampleNumber, int sampleSize, std::ostream& out,
                                 bool genotypic);
void write_Tessaly_sample_footer(std::ostream& out);

// Data type named in the profile: STANDARD when the first structure mixes data types,
// else the type of its first block.
int tessalyDataType(const TSimSettings& s);
// Number of demes with a sample: the samples of the project file.
int numSampledDemes(const TDemeCollection& c);
// First line and profile of the project file of one simulation.
void writeTessalyProjectHead(std::ostream& out, const TDemeCollection& c, const TSimSettings& s,
                             bool genotypic, bool phased, const char* generationDigit);
