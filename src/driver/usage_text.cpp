/*
 * Builds the help text: a banner formatted from the version constants, the fixed option lines
 * under it, and a separate list of option lines printed after them. usageLines and addedUsageLines
 * each build their vector once, on the first call, and hand back a reference that stays valid for
 * the rest of the program, so callers never copy or rebuild them. bannerLine, by contrast, formats
 * afresh on every call. Each option line aligns its description after a colon at a fixed column,
 * and continuation lines are indented with spaces up to that column.
 */
#include "driver/usage_text.h"

#include <cstdio>

namespace {

// Lines 4 to 82 of the help screen; the first three are built around the banner.
// clang-format off
const char* const kOptionLines[] = {
    "Usage:",
    "",
    " -h  --help              : prints this help ",
    " -i  --ifile test.par    : name of parameter file",
    " -n  --numsims 1000      : number of simulations to perform",
    "                           Also applies for parameter estimation",
    " -t  --tplfile test.tpl  : name of template parameter file (optional)",
    " -f  --dfile test.def    : name of parameter definition file (optional)",
    " -F  --dFile test.def    : same as -f, but only uses simple parameters defined",
    "                           in template file. Complex params are recomputed",
    " -e  --estfile test.est  : parameter prior definition file (optional)",
    "                           Parameters drawn from specified distributions are ",
    "                           substituted into template file.",
    " -E  --numest 10         : number of draws from parameter priors (optional)",
    "                           Listed parameter values are substituted in template file",
    " -g  --genotypic         : generates tessaly projects with genotypic data",
    " -p  --phased            : specifies that phase is known in tessaly output",
    "                           default: phase is unknown",
    " -s  --dnatosnp 2000     : output DNA as SNP data, and specify maximum no. of SNPs",
    "                           to output (use 0 to output all SNPs).",
    " -S  --allsites          : output the whole DNA sequence, incl. monomorphic sites ",
    " -I  --inf               : generates DNA mutations according to an",
    "                           infinite site (IS) mutation model",
    " -d  --dsfs              : computes derived site frequency spectrum",
    "                           (for SNP or DNA as SNP (-s) data only).",
    " -m  --msfs              : computes minor site frequency spectrum",
    "                           (for SNP or DNA as SNP (-s) data only)",
    " -j  --jobs              : output one simulated or bootstrapped SFS per file",
    "                           in a separate directory for easier analysis",
    "                           (requires -d or -m and -s0 options)",
    " -b  --numboot 10        : number of bootstraps to perform on polymorphic sites to extract SFS",
    "                           (should be used in addition to -s0 and -j options)",
    " -H  --header            : generates header in site frequency spectrum files",
    " -q  --quiet             : minimal message output to console",
    " -T  --tree              : outputs coalescent tree in nexus format",
    " -k  --keep  100000      : number of simulated polymorphic sites kept in memory",
    "                           If the simulated no. is larger, then temporary files",
    "                           are created. Default value is 100000",
    " -K  --numRandGen  20000 : number of random numbers generated in advance",
    "                           Default value is 20000",
    " -r  --seed              : seed for random number generator (positive integer <= 1E6)",
    " -x  --notsyoutput       : does not generate Tessaly output",
    " -G  --indgenot          : generates an individual genotype table",
    " -M  --maxlhood          : perform parameter estimation by max lhood from SFS",
    "                           values between iterations",
    " -L  --numloops 20       : number of loops (ECM cycles) to perform during",
    "                           lhood maximization. Default is 20",
    " -l  --minnumloops 2     : number of  loops (ECM cycles) for which the lhood is ",
    "                           computed on both monomorphic and polymorphic sites",
    "                           if REFERENCE parameter is defined",
    " -C  --minSFSCount 1     : minimum observed SFS entry count taken into account in",
    "                           likelihood computation (default = 1, but value can be < 1. e.g  0.5)",
    " -0  --removeZeroSFS     : do not take into account monomorphic sites for SFS",
    "                           likelihood computation",
    " -a  --ascDeme 0         : This is the deme id where ascertainment is performed",
    "                           when simulating SNPs. Default: no ascertainment.",
    " -A  --ascSize 2         : number of ascertained chromosomes used to define SNPs in",
    "                           a given deme. Optional parameter. Default value is 2",
    " -u   --multiSFS         : generate or use multidimensional SFS",
    " -w   --brentol 0.01     : tolerance for Brent optimization",
    "                           Default = 0.01. Smaller value imply more precise estimations",
    "                           but require more computation time (min;max) = (1e-1;1e-5)",
    " -c   --cores 1          : number of openMP threads for parameter estimation",
    "                           (default=1, max=numBatches, use 0 to let openMP choose optimal value)",
    " -B   --numBatches 12    : max. no. of batches for multi-threaded runs",
    "                           (default=12)",
    " -P   --pooledsfs        : computes pooled SFS over all samples.",
    "                           Assumes -d or -m, but not -u flag activated",
    "      --recordMRCA       : records tMRCAs for each non recombining segment and outputs",
    "                           results in <generic name>_mrca.txt. Beware: huge slow down of computing time",
    "      --foldedSFS        : computes the 1D and 2D MAF SFS by simply folding the DAF SFS",
    "      --logprecision 23  : precision for computation of logs of random numbers. Max value is 23",
    "                           Default value is 23 (full precision). Recommended lower value is 18",
    "      --initValues my.pv : specifies a file (*.pv) containing initial parameter values",
    "                           for parameter optimization",
    "      --nosingleton      : ignores singletons in likelihood computation",
    " -y   --resetParam 3     : Number of unsuccessful cycles before resetting parameters to current max lhood values",
    "                           default is zero, implying no resetting",
    " -z   --finalRange 0.01  : Proportion of the initial search range remaining in the last cycle (default is 1)",
};
// clang-format on

std::vector<std::string> buildUsage() {
  // An empty line, the banner and an empty line come first, so the banner is always the second
  // entry and the option lines start at the fourth.
  std::vector<std::string> lines{"", bannerLine(), ""};
  // Each option line is copied into a std::string in array order; adding or removing an entry in
  // kOptionLines shifts every line below it and changes the line count the header promises.
  for (const char* line : kOptionLines) lines.emplace_back(line);
  return lines;
}

}  // namespace

// Formats into a fixed buffer rather than a stream; snprintf never writes past the given size and
// always ends the text, so an overlong result is cut short instead of overflowing.
std::string bannerLine() {
  char buffer[200];
  // Every part is inserted with %s, so the generation digit and the three version parts must be
  // strings; e.g. parts "1", "0" and "0" give "(ver 1.0.0 - " followed by the build date.
  std::snprintf(buffer, sizeof buffer, "Orvenna%s (ver %s.%s.%s - %s)", kGenerationDigit,
                kVersionMajor, kVersionMinor, kVersionPatch, kBuildDate);
  // The returned std::string copies the buffer up to its terminating zero.
  return buffer;
}

const std::vector<std::string>& addedUsageLines() {
  // Adjacent string literals are joined by the compiler, so the --vcf entry split over two
  // literals is a single line; each element is one printed line.
  static const std::vector<std::string> lines{
      "      --vcf              : writes the DNA of each simulation as SNPs to <generic "
      "name>_<sim>.vcf",
      "                           (one haploid column per gene, or diploid with -g)",
      "      --classic-search   : estimates with new genealogies at every likelihood and a",
      "                           Brent tolerance relative to the value (the search before",
      "                           common random numbers)",
      "      --fs               : writes each spectrum also as a .fs file (the exchange",
      "                           layout of the spectrum-fitting tools), beside its .obs",
      "                           or .txt file",
      "      --pairsInOneFile   : writes the joint spectra of all pairs of demes into one",
      "                           file per kind (<generic name>_jointDAFpairs.obs, ...):",
      "                           for each pair a line \"//pair i j <its file name>\", then",
      "                           what its own file would hold (for many demes)",
  };
  // Returns the same vector on every call; a function-local static is initialised once, even when
  // threads reach it together.
  return lines;
}

const std::vector<std::string>& usageLines() {
  // buildUsage, and with it bannerLine, runs only on the first call, so the banner shown
  // afterwards is the one formatted then.
  static const std::vector<std::string> lines = buildUsage();
  return lines;
}
