/*
 * Turns an .fs spectrum into observed spectrum files through one TFsConverter per call. run reads
 * and parses the file, picks derived or minor-allele kinds, maps demes to file dimensions and
 * creates the spectra. It then feeds every unmasked entry in, warns about masked entries, writes
 * the files and prints the summary. Each step leaves its results in the converter's fields (fs,
 * switches, dimensionOfDeme, spectra, sitesInFile, filesWritten) for the later steps, so the order
 * in run is required. fsDemeOrder also serves callers outside the converter, resolving --pops
 * against the file's dimensions.
 */
#include "vcf/fs_converter.h"

#include <iostream>
#include <memory>

#include "sfs/multi_sfs.h"
#include "vcf/vcf_converter.h"
#include "vcf/vcf_spectra.h"

namespace {

std::string populationName(const TFsSpectrum& fs, std::size_t k) {
  // A file without a name for dimension k gives "pop" plus k, e.g. "pop2", and --pops must then
  // use that name.
  return k < fs.names.size() ? fs.names[k] : "pop" + std::to_string(k);
}

class TFsConverter {
 public:
  explicit TFsConverter(const TSfsOptions& o) : options(o), switches(o.switches) {}
  int run();

 private:
  bool readSpectrum();
  bool chooseKinds();
  bool planDemes();
  void addEntries();
  void warnAboutMask() const;
  bool writeFiles();
  void printSummary() const;
  bool fail(const std::string& message) const {
    std::cerr << "orvenna-sfs: " << message << std::endl;
    return false;
  }

  const TSfsOptions& options;
  TRunSwitches switches;  // the options' kinds, or the file's own when none is asked for
  TFsSpectrum fs;
  std::vector<int> dimensionOfDeme;
  std::unique_ptr<TVcfSpectra> spectra;
  double sitesInFile = 0;  // every unmasked entry
  std::vector<std::string> filesWritten;
};

bool TFsConverter::readSpectrum() {
  std::string text, error;
  if (!readWholeFile(options.fsFile, text)) return fail("unable to open " + options.fsFile);
  if (!readFsText(options.fsFile, text, multiSFS::kMaxSFSEntries, fs, error)) return fail(error);
  return true;
}

bool TFsConverter::chooseKinds() {
  // With neither -d nor -m asked for, a folded file gets -m and an unfolded one gets -d.
  if (!switches.compDAF && !switches.compMAF)
    (fs.folded ? switches.compMAF : switches.compDAF) = true;
  if (fs.folded && switches.compDAF)
    return fail(options.fsFile +
                " is a folded spectrum: it gives minor-allele spectra (-m), not derived-allele "
                "ones (-d)");
  switches.fsFiles = options.switches.fsFiles;
  return true;
}

bool TFsConverter::planDemes() {
  std::string error;
  if (!fsDemeOrder(fs, options.demeOrder, dimensionOfDeme, error)) return fail(error);
  std::vector<int> sizes;
  // A dimension of size s holds counts 0 to s - 1, so it stands for s - 1 gene copies: a dimension
  // of 21 gives 20.
  for (int k : dimensionOfDeme) sizes.push_back(fs.dims[static_cast<std::size_t>(k)] - 1);
  spectra = std::make_unique<TVcfSpectra>(switches, sizes);
  for (int k : dimensionOfDeme)
    spectra->poolNames.push_back(populationName(fs, static_cast<std::size_t>(k)));
  return spectra->create();
}

// Every unmasked entry counts as that many sites of its copies (in deme order); the
// all-zero entry holds the monomorphic sites unless --monomorphic gives them.
void TFsConverter::addEntries() {
  std::vector<int> derived(dimensionOfDeme.size(), 0);
  for (int64_t i = 0; i < fs.numEntries(); ++i) {
    const std::size_t at = static_cast<std::size_t>(i);
    // Zero entries are skipped along with masked ones, since they add no site.
    if (fs.mask[at] || fs.values[at] == 0) continue;
    sitesInFile += fs.values[at];
    // counts follows the file's dimensions, and derived puts them in deme order: with
    // dimensionOfDeme {1, 0}, deme 0 takes the count of dimension 1.
    const std::vector<int> counts = fs.countsAt(i);
    for (std::size_t d = 0; d < derived.size(); ++d)
      derived[d] = counts[static_cast<std::size_t>(dimensionOfDeme[d])];
    // Entry 0 is the all-zero count. It is added as monomorphic sites only when --monomorphic was
    // not given (negative); otherwise the option's value is added after the loop. sitesInFile
    // includes this entry either way.
    if (i == 0) {
      if (options.monomorphicSites < 0) spectra->addMonomorphicSites(fs.values[at]);
    } else {
      spectra->addEntry(derived, fs.values[at], !fs.folded);
    }
  }
  if (options.monomorphicSites >= 0)
    spectra->addMonomorphicSites(static_cast<double>(options.monomorphicSites));
}

// Masked entries are taken as zero: said for those that held sites and for those the
// usual mask does not hide.
void TFsConverter::warnAboutMask() const {
  std::vector<int64_t> unusual;
  for (int64_t i = 0; i < fs.numEntries(); ++i) {
    const std::size_t at = static_cast<std::size_t>(i);
    if (fs.mask[at] && (fs.values[at] != 0 || !fs.maskedByConvention(i))) unusual.push_back(i);
  }
  if (unusual.empty()) return;
  std::string list;
  // At most the first 10 indices are named, followed by ", ..." when there are more.
  for (std::size_t k = 0; k < unusual.size() && k < 10; ++k)
    list += (k ? ", " : "") + std::to_string(unusual[k]);
  if (unusual.size() > 10) list += ", ...";
  std::cerr << "Warning: " << options.fsFile << ": " << unusual.size()
            << " masked entries are taken as zero sites (flat entries " << list << ")" << std::endl;
}

bool TFsConverter::writeFiles() {
  // Checked before anything is written, so no all-zero file is left behind. sitesInFile includes
  // the all-zero entry, so a file that holds only monomorphic sites still passes.
  if (sitesInFile == 0 && spectra->monomorphicSites == 0 && !options.allowEmpty)
    return fail(options.fsFile +
                " holds no site outside its masked entries: every spectrum would be all zero, "
                "so none is written (--allow-empty writes them)");
  return writeSpectraInPlace(*spectra, options.outName, filesWritten);
}

void TFsConverter::printSummary() const {
  if (options.quiet) return;
  std::ostream& out = std::cout;
  out << "Demes (index, name, gene copies) of " << options.fsFile << " ("
      << (fs.folded ? "folded" : "unfolded") << "):\n";
  for (std::size_t d = 0; d < dimensionOfDeme.size(); ++d)
    out << "  deme " << d << " (" << spectra->poolNames[d]
        << "): " << fs.dims[static_cast<std::size_t>(dimensionOfDeme[d])] - 1 << " gene copies\n";
  if (options.monomorphicSites >= 0)
    out << "Monomorphic sites (--monomorphic): " << options.monomorphicSites << "\n";
  else if (fs.mask[0])
    out << "Monomorphic sites: none (the all-zero entry is masked): only polymorphic sites "
           "will be scored (estimation option -0), unless --monomorphic gives them\n";
  else
    out << "Monomorphic sites (the all-zero entry): " << fs.values[0] << "\n";
  for (const std::string& name : filesWritten) out << "Written: " << name << "\n";
}

int TFsConverter::run() {
  // The chain short-circuits, because each later step relies on the fields the earlier ones fill.
  if (!readSpectrum() || !chooseKinds() || !planDemes()) return 1;
  addEntries();
  warnAboutMask();
  // The summary comes after writing so that it can list filesWritten.
  if (!writeFiles()) return 1;
  printSummary();
  return 0;
}

}  // namespace

bool fsDemeOrder(const TFsSpectrum& fs, const std::vector<std::string>& pops,
                 std::vector<int>& dimensionOfDeme, std::string& error) {
  dimensionOfDeme.clear();
  const std::size_t n = fs.dims.size();
  // Without --pops, deme d is dimension d.
  if (pops.empty()) {
    for (std::size_t k = 0; k < n; ++k) dimensionOfDeme.push_back(static_cast<int>(k));
    return true;
  }
  std::string names;
  for (std::size_t k = 0; k < n; ++k) names += (k ? ", " : "") + populationName(fs, k);
  for (const std::string& name : pops) {
    std::size_t k = 0;
    while (k < n && populationName(fs, k) != name) ++k;
    if (k == n) {
      error = "--pops: " + name + " is not a population of the spectrum (" + names + ")";
      return false;
    }
    dimensionOfDeme.push_back(static_cast<int>(k));
  }
  // Every listed name was found, so a count other than n means that some population is left out.
  // For example, two names for a three-population file fail here.
  if (pops.size() != n) {
    error = "--pops names " + std::to_string(pops.size()) + " of the " + std::to_string(n) +
            " populations of the spectrum (" + names + "): name each once";
    return false;
  }
  return true;
}

int convertFsToSpectra(const TSfsOptions& options) {
  TFsConverter converter(options);
  return converter.run();
}
