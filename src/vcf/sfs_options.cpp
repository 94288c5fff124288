/*
 * Parses the orvenna-sfs arguments into TSfsOptions. Each argument is tried first as a flag, then
 * as a valued option, either as --name=value or as a name followed by the next argument; setValue
 * then stores or parses the value. After all arguments are read, checkComplete applies the rules
 * between options, which differ for VCF and .fs input. sfsUsage gives the help text. A repeated
 * option replaces the earlier value, except --project and --pops, whose items accumulate.
 */
#include "vcf/sfs_options.h"

#include <algorithm>
#include <cstdlib>

namespace {

bool wholeNumber(const std::string& text, int64_t& value) {
  // The 18-digit cap keeps strtoll within int64_t, and no sign is accepted, so negative numbers
  // fail.
  if (text.empty() || text.size() > 18) return false;
  for (char ch : text)
    if (ch < '0' || ch > '9') return false;
  value = std::strtoll(text.c_str(), nullptr, 10);
  return true;
}

// The items of a comma-separated list, empty ones included ("a,,b": a, "", b).
std::vector<std::string> commaItems(const std::string& text) {
  std::vector<std::string> items;
  std::size_t start = 0;
  // The <= lets an empty tail count: "a," gives "a" and "", and "" gives one empty item.
  while (start <= text.size()) {
    std::size_t end = text.find(',', start);
    if (end == std::string::npos) end = text.size();
    items.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return items;
}

// "deme=n,deme=n": demes named as in the population map.
bool readProjections(const std::string& text, TSfsOptions& options, std::string& error) {
  // Each item adds one pair, in order, and a deme named twice is kept twice here.
  for (const std::string& item : commaItems(text)) {
    const std::size_t eq = item.find('=');
    int64_t copies = 0;
    // eq == 0 refuses an empty deme name. "north=20" gives north and 20, while "north=0" and "=20"
    // fail.
    if (eq == std::string::npos || eq == 0 || !wholeNumber(item.substr(eq + 1), copies) ||
        copies < 1 || copies > 100000) {
      error = "--project: expected deme=copies (copies at least 1), found \"" + item + "\"";
      return false;
    }
    options.projections.emplace_back(item.substr(0, eq), static_cast<int>(copies));
  }
  return true;
}

// "A,B,C": the deme names in the order of their indices.
bool readDemeOrder(const std::string& text, TSfsOptions& options, std::string& error) {
  std::vector<std::string>& order = options.demeOrder;
  for (const std::string& name : commaItems(text)) {
    // Duplicates are checked against everything already in demeOrder, including the names from an
    // earlier --pops.
    if (name.empty() || std::find(order.begin(), order.end(), name) != order.end()) {
      error = "--pops: expected distinct deme names separated by commas, found \"" + text + "\"";
      return false;
    }
    order.push_back(name);
  }
  return true;
}

// Flags take no value, and returning false lets the caller try the name as a valued option.
bool setFlag(const std::string& name, TSfsOptions& o) {
  TRunSwitches& s = o.switches;
  if (name == "-d" || name == "--dsfs") {
    s.compDAF = true;
  } else if (name == "-m" || name == "--msfs") {
    s.compMAF = true;
  } else if (name == "-u" || name == "--multiSFS") {
    s.isMultiSFS = true;
  } else if (name == "-P" || name == "--pooledsfs") {
    s.computePooledSFS = true;
  } else if (name == "--fs") {
    s.fsFiles = true;
  } else if (name == "--all-filters") {
    o.allFilters = true;
  } else if (name == "--allow-empty") {
    o.allowEmpty = true;
  } else if (name == "-q" || name == "--quiet") {
    o.quiet = true;
  } else if (name == "-h" || name == "--help") {
    o.help = true;
  } else {
    return false;
  }
  return true;
}

// A name must be both listed here and handled by setValue for its value to be stored.
const char* const kValueOptions[] = {
    "--vcf",     "--popmap",      "--out",       "--callable", "--ancestral-field",
    "--project", "--monomorphic", "--num-demes", "--pops",     "--from-fs"};

// Only exact names match.
bool takesValue(const std::string& name) {
  for (const char* option : kValueOptions)
    if (name == option) return true;
  return false;
}

bool setValue(const std::string& name, const std::string& value, TSfsOptions& o,
              std::string& error) {
  int64_t number = 0;
  if (name == "--vcf") {
    o.vcfFile = value;
  } else if (name == "--popmap") {
    o.popmapFile = value;
  } else if (name == "--from-fs") {
    o.fsFile = value;
  } else if (name == "--pops") {
    // --pops and --project return their parser's result directly, since these parsers set error
    // themselves.
    return readDemeOrder(value, o, error);
  } else if (name == "--out") {
    o.outName = value;
  } else if (name == "--callable") {
    o.callableBed = value;
  } else if (name == "--ancestral-field") {
    o.ancestralField = value;
  } else if (name == "--project") {
    return readProjections(value, o, error);
  } else if (name == "--monomorphic" || name == "--num-demes") {
    // The range 1 to 100000 applies only to --num-demes, while --monomorphic takes any whole
    // number of up to 18 digits.
    if (!wholeNumber(value, number) || (name == "--num-demes" && (number < 1 || number > 100000))) {
      error = name + ": expected a whole number, found \"" + value + "\"";
      return false;
    }
    if (name == "--monomorphic")
      o.monomorphicSites = number;
    else
      o.numModelDemes = static_cast<int>(number);
  } else {
    error = "unknown option " + name + " (see orvenna-sfs -h)";
    return false;
  }
  return true;
}

// An .fs file holds the spectra: neither samples nor sites to choose.
bool checkFsInput(const TSfsOptions& o, std::string& error) {
  // Only the first refused option is named, checked in this order.
  const char* refused = !o.vcfFile.empty()       ? "--vcf"
                        : !o.popmapFile.empty()  ? "--popmap"
                        : !o.callableBed.empty() ? "--callable"
                        : !o.projections.empty() ? "--project"
                                                 : nullptr;
  if (refused) {
    error = std::string(refused) + " does not apply to --from-fs (the .fs file holds the spectrum)";
    return false;
  }
  // On this path only --out is required.
  if (o.outName.empty()) {
    error = "--out is needed (see orvenna-sfs -h)";
    return false;
  }
  return true;
}

bool checkComplete(TSfsOptions& o, std::string& error) {
  if (o.help) return true;
  if (!o.fsFile.empty()) {
    if (!checkFsInput(o, error)) return false;
    // A pooled spectrum turns off the multidimensional form here as well. The .fs path needs no -d
    // or -m, because chooseKinds picks a default from the file.
    if (o.switches.computePooledSFS) o.switches.isMultiSFS = false;
    return true;
  }
  // A VCF run needs all three of these options.
  if (o.vcfFile.empty() || o.popmapFile.empty() || o.outName.empty()) {
    error = "--vcf, --popmap and --out are needed (see orvenna-sfs -h)";
    return false;
  }
  // A VCF run has no default kind, so at least one of -d and -m must be given.
  if (!o.switches.compDAF && !o.switches.compMAF) {
    error = "no spectrum asked for: give -d (derived alleles), -m (minor alleles) or both";
    return false;
  }
  if (o.monomorphicSites >= 0 && !o.callableBed.empty()) {
    error = "--monomorphic and --callable both give the monomorphic sites: choose one";
    return false;
  }
  // As in the simulator, a pooled spectrum has no multidimensional form.
  if (o.switches.computePooledSFS) o.switches.isMultiSFS = false;
  return true;
}

}  // namespace

bool parseSfsCommandLine(const std::vector<std::string>& args, TSfsOptions& options,
                         std::string& error) {
  // The options are reset first so that nothing from an earlier call remains.
  options = TSfsOptions();
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string name = args[i], value;
    // Flags must match exactly, so "--quiet=1" is not a flag. It is split at the = and then fails
    // in setValue as an unknown option.
    if (setFlag(name, options)) continue;
    const std::size_t eq = name.find('=');
    // Only long options take the = form. "-d=1" falls through to the takesValue check and is
    // reported as unknown.
    if (name.rfind("--", 0) == 0 && eq != std::string::npos) {
      value = name.substr(eq + 1);
      name = name.substr(0, eq);
    } else if (name.rfind("-", 0) != 0) {
      error = "unexpected argument \"" + name + "\" (see orvenna-sfs -h)";
      return false;
    } else if (!takesValue(name)) {
      error = "unknown option " + name + " (see orvenna-sfs -h)";
      return false;
    } else if (i + 1 < args.size()) {
      value = args[++i];
    } else {
      error = name + " needs a value";
      return false;
    }
    if (!setValue(name, value, options, error)) return false;
  }
  // The rules between options run only after every argument is read, so the order of the options
  // does not matter to them.
  return checkComplete(options, error);
}

const char* sfsUsage() {
  return "orvenna-sfs: observed site frequency spectra (.obs files) from a VCF or BCF file\n"
         "or from an .fs spectrum\n"
         "\n"
         "Usage: orvenna-sfs --vcf data.vcf.gz --popmap pops.txt --out NAME -d -m [options]\n"
         "       orvenna-sfs --from-fs data.fs --out NAME [-d] [-m] [-u | -P] [--pops A,B]\n"
         "\n"
         " --vcf FILE              VCF or BCF file, plain or bgzipped, indexed or not\n"
         " --popmap FILE           two columns: sample name, deme index (0, 1, ...) or name\n"
         " --pops A,B,...          the deme names in the order of their indices (deme 0 is A);\n"
         "                         default: the order in which the map first names them\n"
         " --from-fs FILE          an .fs spectrum (one or more populations, folded or not)\n"
         "                         instead of a VCF; -d/-m default to what it holds\n"
         " --fs                    writes each spectrum also as an .fs file (NAME_DSFS.fs, ...)\n"
         " --out NAME              prefix of the files: NAME_DAFpop0.obs, NAME_MAFpop0.obs, ...\n"
         " -d  --dsfs              derived-allele spectra\n"
         " -m  --msfs              minor-allele spectra\n"
         " -u  --multiSFS          one multidimensional spectrum (NAME_DSFS.obs, NAME_MSFS.obs)\n"
         " -P  --pooledsfs         one spectrum pooled over every sample\n"
         " --project d=n,...       deme d projected down to n gene copies (hypergeometric), so\n"
         "                         that sites with missing genotypes in d still count\n"
         " --monomorphic N         N callable monomorphic sites (the all-zero entry; with\n"
         "                         --from-fs it replaces the file's)\n"
         " --callable BED          callable regions of a VCF of every site: only sites inside\n"
         "                         count, and those monomorphic in the sample are the all-zero "
         "entry\n"
         " --ancestral-field NAME  INFO field of the ancestral allele (default AA)\n"
         " --all-filters           keeps sites whatever their FILTER (default: PASS or .)\n"
         " --num-demes N           the model's number of demes: deme indices must be below N\n"
         " --allow-empty           writes the spectra even when they hold no site at all\n"
         " -q  --quiet             no summary on standard output\n"
         " -h  --help              this text\n";
}
