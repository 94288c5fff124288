// TPolymSiteInfo: one polymorphic site of the chromosome being simulated: where it
// is, its data type, and (DNA) which row of the nucleotide table names its states.
#pragma once

#include <cstdint>

// Row r (0..7) holds the letters of states 0..3 of a DNA site with nucleotide set r:
// the ancestral letter, its transition partner, then the two transversions.
inline constexpr const char* NUCLEOTIDE_TABLE = "AGCTAGTCGACTGATCCTAGCTGATCAGTCGA";

inline char nucleotideLetter(int nucleotideSet, int state) {
  return NUCLEOTIDE_TABLE[4 * nucleotideSet + state];
}

class TPolymSiteInfo {
 public:
  int64_t position = -1;     // 0-based site number on the chromosome
  int dataType = -1;         // DataType of the site
  int8_t nucleotideSet = 0;  // DNA: row of NUCLEOTIDE_TABLE; 0 otherwise
};
