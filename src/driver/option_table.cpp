/*
 * Registers each command-line option with the parser under its long name and, for most of them,
 * one letter. A flag takes no value, and an option takes one. The long names are the keys that the
 * evaluation steps pass to getValue and getFlag, such as "numsims" for -n and "tplfile" for -t.
 * The usage text is loaded separately, by addUsageText.
 */
#include "driver/option_table.h"

#include "driver/usage_text.h"

void registerOptions(AnyOption& options) {
  options.setFlag("help", 'h');
  options.setFlag("version", 'v');
  options.setOption("ifile", 'i');
  options.setOption("tplfile", 't');
  options.setOption("dfile", 'f');
  // "dfile" and "dFile" differ only in case: -f names a plain definition file, and -F one whose
  // values are recomputed from the estimation file.
  options.setOption("dFile", 'F');
  options.setOption("estfile", 'e');
  options.setOption("numest", 'E');
  options.setOption("numsims", 'n');
  options.setOption("maxnumsims", 'N');
  options.setOption("repetition", 'R');
  options.setFlag("genotypic", 'g');
  options.setFlag("phased", 'p');
  options.setOption("dnatosnp", 's');
  options.setFlag("allsites", 'S');
  options.setFlag("inf", 'I');
  options.setFlag("dsfs", 'd');
  options.setFlag("msfs", 'm');
  options.setFlag("multiSFS", 'u');
  options.setFlag("pooledsfs", 'P');
  // Has no letter, so only the long form works.
  options.setFlag("foldedSFS");
  options.setFlag("jobs", 'j');
  options.setOption("numboot", 'b');
  options.setFlag("header", 'H');
  options.setFlag("quiet", 'q');
  options.setFlag("tree", 'T');
  options.setOption("keep", 'k');
  options.setOption("numRandGen", 'K');
  options.setOption("seed", 'r');
  options.setFlag("notsyoutput", 'x');
  options.setFlag("indgenot", 'G');
  options.setFlag("maxlhood", 'M');
  options.setOption("numloops", 'L');
  options.setOption("minnumloops", 'l');
  options.setOption("brentol", 'w');
  options.setOption("cores", 'c');
  options.setOption("numBatches", 'B');
  options.setOption("minSFSCount", 'C');
  options.setFlag("removeZeroSFS", '0');
  options.setOption("ascDeme", 'a');
  options.setOption("ascSize", 'A');
  options.setFlag("recordMRCA");
  options.setOption("logprecision");
  options.setOption("initValues");
  options.setFlag("nosingleton");
  options.setOption("resetParam", 'y');
  options.setOption("finalRange", 'z');
  options.setOption("timeScan");
  // Options added after the original 48.
  options.setFlag("vcf");
  options.setFlag("classic-search");
  options.setFlag("fs");
  options.setFlag("pairsInOneFile");
}

// The added usage lines are appended after the main usage lines, in order.
void addUsageText(AnyOption& options) {
  for (const std::string& line : usageLines()) options.addUsage(line.c_str());
  for (const std::string& line : addedUsageLines()) options.addUsage(line.c_str());
}
