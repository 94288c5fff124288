// TSiteText: the text of one polymorphic site's state in a data line, shared by the
// project-file writers and the temporary files of very large data sets.
#pragma once

#include <cstdint>
#include <string>

#include "genetics/polym_site_info.h"

class TSiteText {
 public:
  // DNA states are written as nucleotides, or as digits 0 .. 3 when dnaAsDigits (-s).
  explicit TSiteText(bool asDigits) : dnaAsDigits(asDigits) {}
  // Appends the state of a site of `info`'s data type.  SNP states need a space only
  // at the start of each run of consecutive SNP sites, hence the remembered run.
  void site(std::string& line, const TPolymSiteInfo& info, int state);
  // Ends a run of SNP sites: what follows was written without site().
  void endSNPRun() { inSNPRun = false; }
  // Appends `count` copies of the text of a site without polymorphism.
  void placeholders(std::string& line, const char* text, int64_t count);

 private:
  bool dnaAsDigits;
  bool inSNPRun = false;
};

// Reads back one item that TSiteText::site wrote for a site of `info`'s data type,
// starting at p and moving p past it; false when the text does not hold such an item.
// A DNA state written as the missing-data letter reads as -1; dnaAsDigits as for TSiteText.
bool readSiteItem(const char*& p, const char* end, const TPolymSiteInfo& info, bool dnaAsDigits,
                  int16_t& state);
