/*
 * Turns a VCF or BCF file and a population map into the observed spectrum files, with a summary of
 * what was kept and skipped. run chains the steps of TConverter in a fixed order: it reads the map
 * and any callable regions, opens the VCF and checks its header, and matches samples to demes. It
 * then reads the first record for ploidies, plans deme sizes and projections (building the
 * TVcfSpectra), and finally filters, counts and adds every record before writing. All state lives
 * in TConverter, and the scratch vectors and htslib buffers are reused for each record. The first
 * failing step prints one message through fail, and the chain stops with exit status 1.
 */
#include "vcf/vcf_converter.h"

#include <htslib/bgzf.h>
#include <htslib/hts.h>
#include <htslib/kseq.h>
#include <htslib/vcf.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>

#include "vcf/callable_regions.h"
#include "vcf/population_map.h"
#include "vcf/projection.h"
#include "vcf/vcf_spectra.h"

namespace {

// Indexed by the TSkipReason value, so the order must stay that of the enum: notCallable,
// filtered, indel, multiAllelic, missingGenotypes.
const char* const kReasonNames[] = {"not callable", "filtered", "indel", "multiallelic",
                                    "missing genotypes"};

// Deleters that let unique_ptr release htslib objects with htslib's own functions.
struct THtsFileCloser {
  void operator()(htsFile* f) const { hts_close(f); }
};
struct THeaderFreer {
  void operator()(bcf_hdr_t* h) const { bcf_hdr_destroy(h); }
};
struct TRecordFreer {
  void operator()(bcf1_t* r) const { bcf_destroy(r); }
};

// A buffer htslib fills and grows with realloc (genotypes, INFO values), freed with it.
template <class T>
struct THtsBuffer {
  THtsBuffer() = default;
  // Copies are refused because two copies would free the same data.
  THtsBuffer(const THtsBuffer&) = delete;
  THtsBuffer& operator=(const THtsBuffer&) = delete;
  ~THtsBuffer() { std::free(data); }
  T* data = nullptr;
  int capacity = 0;  // entries allocated, as htslib counts them
};

// One VCF sample that belongs to a deme of the map.
struct TMappedSample {
  int column = 0;  // index among the VCF's samples
  int deme = 0;
  int ploidy = 0;  // copies, from its first genotype
};

// Per deme of the map: the copies of its full sample and those its spectra have.
struct TDemePlan {
  // Sum of the ploidies of the deme's mapped samples; spectrumCopies starts equal to it and
  // becomes the projection size for a projected deme.
  int fullCopies = 0;
  int spectrumCopies = 0;
  int projection = -1;  // index into the projections, -1 when not projected
};

// One conversion: run calls the private steps in order, and each returns false only after printing
// its message through fail.
class TConverter {
 public:
  TConverter(const TSfsOptions& o, TConversionSummary& s) : options(o), summary(s) {}
  int run();

 private:
  bool readInputs();
  bool openVcf();
  bool mapSamples();
  bool readFirstRecord(bool& haveRecord);
  bool planDemes();
  bool readSites(bool haveRecord);
  bool processRecord();
  bool countCopies(const int32_t* genotypes, int maxPloidy);
  int polarisation();  // 1 ALT derived, -1 REF derived, 0 unknown
  bool writeFiles();
  void printSummary() const;
  void printPloidies(std::ostream& out) const;
  void printDemes(std::ostream& out) const;
  void warnAboutUnsampledDemes() const;
  void warnAboutCallableRegions() const;
  void showProgress(bool last);
  std::string recordPlace() const;
  // Always returns false, so a step can write return fail(...).
  bool fail(const std::string& message) const {
    std::cerr << "orvenna-sfs: " << message << std::endl;
    return false;
  }

  const TSfsOptions& options;
  TConversionSummary& summary;
  TPopulationMap map;
  TCallableRegions callable;
  std::unique_ptr<htsFile, THtsFileCloser> file;
  std::unique_ptr<bcf_hdr_t, THeaderFreer> header;
  // Allocated once and refilled by every readNext call; readFirstRecord leaves the first record in
  // it for readSites to process.
  std::unique_ptr<bcf1_t, TRecordFreer> record{bcf_init()};
  bool isBcf = false;                  // records are named by number alone (no lines)
  int64_t headerLines = 0;             // of a text VCF, for the line of a record
  bool ancestralInHeader = false;      // the INFO field of the ancestral allele is declared
  std::vector<TMappedSample> samples;  // the VCF's samples of the map
  std::vector<TDemePlan> demes;        // per deme index of the map
  std::vector<std::pair<int, int>> projectedDemes;  // deme, copies (--project order)
  std::unique_ptr<TVcfSpectra> spectra;
  // --- scratch of the record being read ---
  std::vector<int> called, alt;              // per deme: called and ALT copies
  std::vector<std::vector<double>> weights;  // per pool: derived-copy distribution
  THtsBuffer<int32_t> gt;
  THtsBuffer<char> aa;
  // Set at construction; showProgress divides the records read by the time since then.
  std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
  bool progress = false;  // the error stream is a terminal
};

std::string TConverter::recordPlace() const {
  std::string place = options.vcfFile + ", record " + std::to_string(summary.recordsRead);
  if (!isBcf) place += " (line " + std::to_string(headerLines + summary.recordsRead) + ")";
  return place;
}

// The map is read with the deme count and order of the options; the callable regions only when
// --callable is given, reusing the same text buffer.
bool TConverter::readInputs() {
  std::string text, error;
  if (!readWholeFile(options.popmapFile, text))
    return fail("unable to open the population map " + options.popmapFile);
  if (!readPopulationMap(options.popmapFile, text, options.numModelDemes, options.demeOrder, map,
                         error))
    return fail(error);
  if (!options.callableBed.empty()) {
    if (!readWholeFile(options.callableBed, text))
      return fail("unable to open the callable regions " + options.callableBed);
    if (!callable.read(options.callableBed, text, error)) return fail(error);
  }
  return true;
}

// Lines of a VCF's header as written in the file (htslib's own copy may hold more), so
// that records can be named by their line.
int64_t countHeaderLines(const std::string& name) {
  // A second handle on the same file, so the position of the main handle is untouched; an
  // unopenable file gives 0.
  std::unique_ptr<htsFile, THtsFileCloser> f(hts_open(name.c_str(), "r"));
  if (!f) return 0;
  kstring_t line = {0, 0, nullptr};
  int64_t n = 0;
  while (hts_getline(f.get(), KS_SEP_LINE, &line) >= 0 && line.l > 0 && line.s[0] == '#') ++n;
  std::free(line.s);
  return n;
}

bool TConverter::openVcf() {
  file.reset(hts_open(options.vcfFile.c_str(), "r"));
  if (!file) return fail("unable to open " + options.vcfFile);
  const htsFormat* format = hts_get_format(file.get());
  // Set before the format check, since recordPlace uses it even for a rejected file.
  isBcf = format->format == bcf;
  if (format->format != vcf && format->format != bcf) {
    char* description = hts_format_description(format);  // allocated by htslib
    const std::string found = description ? description : "unknown format";
    std::free(description);
    return fail(options.vcfFile + ": not a VCF or BCF file (" + found + ")");
  }
  header.reset(bcf_hdr_read(file.get()));
  if (!header)
    return fail(options.vcfFile + ": not a VCF or BCF file, or a damaged one (no valid header)");
  // A file cut at a block boundary reads as a shorter file without error: the missing
  // end-of-file block is what tells.
  if (file->format.compression == bgzf && bgzf_check_EOF(file->fp.bgzf) == 0)
    return fail(options.vcfFile + ": truncated compressed file (no end-of-file block)");
  if (!isBcf) headerLines = countHeaderLines(options.vcfFile);
  // ancestralInHeader is true only when the name is known and declared as an INFO field; otherwise
  // polarisation returns 1 for every site, taking REF as ancestral. The warning is printed only
  // when derived-allele spectra are asked for.
  const int id = bcf_hdr_id2int(header.get(), BCF_DT_ID, options.ancestralField.c_str());
  ancestralInHeader = id >= 0 && bcf_hdr_idinfo_exists(header.get(), BCF_HL_INFO, id);
  if (!ancestralInHeader && options.switches.compDAF)
    std::cerr << "Warning: " << options.vcfFile << " has no INFO field " << options.ancestralField
              << ": the reference allele is taken as the ancestral allele of every site"
              << std::endl;
  return true;
}

// Lists up to ten names, then how many more.
std::string someNames(const std::vector<std::string>& names) {
  // For example, 13 names give the first ten followed by ", ... (3 more)".
  std::string list;
  for (std::size_t i = 0; i < names.size() && i < 10; ++i) list += (i ? ", " : "") + names[i];
  if (names.size() > 10) list += ", ... (" + std::to_string(names.size() - 10) + " more)";
  return list;
}

// Mapped samples are kept in VCF column order with ploidy 0 until readFirstRecord sets it; inVcf
// serves as the set of VCF names for the reverse check.
bool TConverter::mapSamples() {
  const int numColumns = bcf_hdr_nsamples(header.get());
  std::vector<std::string> notInMap;
  std::map<std::string, bool> inVcf;
  for (int c = 0; c < numColumns; ++c) {
    const std::string name = header->samples[c];
    inVcf[name] = true;
    const auto found = map.demeOfSample.find(name);
    if (found == map.demeOfSample.end())
      notInMap.push_back(name);
    else
      samples.push_back({c, found->second, 0});
  }
  if (!notInMap.empty())
    std::cerr << "Warning: " << notInMap.size() << " sample(s) of " << options.vcfFile
              << " are not in the population map " << options.popmapFile
              << " and are left out: " << someNames(notInMap) << std::endl;
  // A map sample missing from the data is most often a misspelt name: the deme would
  // silently lose it, so the map is refused.
  std::vector<std::string> notInVcf;
  // The map line of the first missing sample, taken from sampleLines, which runs parallel to
  // map.samples.
  int firstLine = 0;
  for (std::size_t i = 0; i < map.samples.size(); ++i)
    if (!inVcf.count(map.samples[i])) {
      if (notInVcf.empty()) firstLine = map.sampleLines[i];
      notInVcf.push_back(map.samples[i]);
    }
  if (!notInVcf.empty())
    return fail(options.popmapFile + ", line " + std::to_string(firstLine) + ": " +
                std::to_string(notInVcf.size()) + " sample(s) of the population map are not in " +
                options.vcfFile + ": " + someNames(notInVcf));
  return true;
}

// Unpacks only the strings (alleles) and FILTER; genotypes are fetched later with
// bcf_get_genotypes. The status is that of bcf_read: 0 for a record, -1 at the end, below -1 on
// error.
int readNext(htsFile* f, bcf_hdr_t* h, bcf1_t* r) {
  const int status = bcf_read(f, h, r);
  if (status == 0) bcf_unpack(r, BCF_UN_STR | BCF_UN_FLT);
  return status;
}

// Every sample's ploidy from its first genotype; no record at all leaves them diploid.
bool TConverter::readFirstRecord(bool& haveRecord) {
  const int status = readNext(file.get(), header.get(), record.get());
  haveRecord = status == 0;
  // A status of -1 means an empty file, not an error; recordsRead is set to 1 so that recordPlace
  // names record 1.
  if (status < -1) {
    summary.recordsRead = 1;
    return fail(recordPlace() + ": unreadable record (not VCF, or a damaged file)");
  }
  const int numColumns = bcf_hdr_nsamples(header.get());
  int n = haveRecord ? bcf_get_genotypes(header.get(), record.get(), &gt.data, &gt.capacity) : 0;
  if (haveRecord && (n <= 0 || numColumns == 0)) {
    summary.recordsRead = 1;
    return fail(recordPlace() + ": no genotype (GT) field");
  }
  // htslib pads every sample to the same number of values, so 10 samples and n = 20 give a maximum
  // ploidy of 2.
  const int maxPloidy = haveRecord ? n / numColumns : 0;
  for (TMappedSample& s : samples) {
    s.ploidy = 2;
    if (!haveRecord) continue;
    // Ploidy is the number of values before the vector-end marker, so a haploid sample in a
    // diploid file gets 1; missing alleles still count as copies.
    const int32_t* g = gt.data + static_cast<std::ptrdiff_t>(s.column) * maxPloidy;
    s.ploidy = 0;
    while (s.ploidy < maxPloidy && g[s.ploidy] != bcf_int32_vector_end) ++s.ploidy;
  }
  if (!haveRecord) std::cerr << "Warning: " << options.vcfFile << " holds no site" << std::endl;
  return true;
}

// Deme indices without a sample (gaps in the map's indices, or demes of the model
// beyond them) get no spectrum: named, as a misnumbered map looks the same.
void TConverter::warnAboutUnsampledDemes() const {
  std::vector<std::string> unsampled;
  // Demes beyond demes.size() exist only in the model count and are listed as unsampled.
  const int numDemes = std::max(map.numDemes, options.numModelDemes);
  for (int d = 0; d < numDemes; ++d)
    if (d >= static_cast<int>(demes.size()) || demes[static_cast<std::size_t>(d)].fullCopies == 0)
      unsampled.push_back(map.demeLabel(d));
  if (!unsampled.empty())
    std::cerr << "Warning: " << unsampled.size() << " deme(s) have no sample in "
              << options.popmapFile << " and get no spectrum: " << someNames(unsampled)
              << std::endl;
}

// demes is indexed by the map's deme index. Each --project entry is refused when the deme is
// unknown or unsampled, asks for more copies than the deme has, or repeats a deme. The projection
// index is the entry's position in projectedDemes.
bool TConverter::planDemes() {
  demes.assign(static_cast<std::size_t>(map.numDemes), TDemePlan());
  for (const TMappedSample& s : samples)
    demes[static_cast<std::size_t>(s.deme)].fullCopies += s.ploidy;
  for (TDemePlan& d : demes) d.spectrumCopies = d.fullCopies;
  for (const auto& [name, copies] : options.projections) {
    const int d = map.demeIndex(name);
    if (d < 0 || demes[static_cast<std::size_t>(d)].fullCopies == 0)
      return fail("--project: " + name + " is not a deme of " + options.popmapFile);
    TDemePlan& plan = demes[static_cast<std::size_t>(d)];
    if (copies > plan.fullCopies)
      return fail("--project: " + map.demeLabel(d) + " has " + std::to_string(plan.fullCopies) +
                  " gene copies in " + options.vcfFile + ", fewer than the " +
                  std::to_string(copies) + " asked for");
    if (plan.projection >= 0) return fail("--project: " + name + " is given twice");
    plan.projection = static_cast<int>(projectedDemes.size());
    plan.spectrumCopies = copies;
    projectedDemes.emplace_back(d, copies);
  }
  warnAboutUnsampledDemes();
  summary.projectedKept.assign(projectedDemes.size(), 0);
  summary.projectedWithMissing.assign(projectedDemes.size(), 0);
  std::vector<int> sizes;
  for (const TDemePlan& d : demes) sizes.push_back(d.spectrumCopies);
  // Demes with zero spectrum copies get no pool in TVcfSpectra, so the pool order is the sampled
  // demes in index order.
  spectra = std::make_unique<TVcfSpectra>(options.switches, sizes);
  if (!map.demeNames.empty())
    for (int d : spectra->poolDemes)
      spectra->poolNames.push_back(map.demeNames[static_cast<std::size_t>(d)]);
  // Fails when no deme is sampled.
  return spectra->create();
}

// True only for a single character A, C, G or T in either case; anything longer or symbolic is
// skipped as an indel.
bool isBase(const char* allele) {
  if (!allele || !allele[0] || allele[1]) return false;
  // Clearing bit 0x20 turns a lower-case letter into its upper-case form.
  switch (allele[0] & ~0x20) {  // upper case
    case 'A':
    case 'C':
    case 'G':
    case 'T':
      return true;
    default:
      return false;
  }
}

int TConverter::polarisation() {
  bcf1_t* r = record.get();
  // Without a declared field, REF is taken as ancestral: the ALT allele is derived.
  if (!ancestralInHeader) return 1;
  // A record without the field gives 0, so the site feeds only the minor-allele spectra.
  if (bcf_get_info_string(header.get(), r, options.ancestralField.c_str(), &aa.data,
                          &aa.capacity) <= 0)
    return 0;
  // The first base of values such as "a|||" (lower case: a less certain call).
  const char* value = aa.data;
  const char ancestral = static_cast<char>(value[0] & ~0x20);
  // The value must be a single character or one followed by '|' or ','; for example "a|||" reads
  // as A, while "AC" gives 0.
  if (value[0] == 0 || (value[1] != 0 && value[1] != '|' && value[1] != ',')) return 0;
  if (ancestral == (r->d.allele[0][0] & ~0x20)) return 1;
  // ALT is compared only at a biallelic site; a base matching neither allele gives 0.
  if (r->n_allele == 2 && ancestral == (r->d.allele[1][0] & ~0x20)) return -1;
  // Ancestral base absent from a site of one allele: every copy carries a derived base.
  if (r->n_allele == 1 &&
      (ancestral == 'A' || ancestral == 'C' || ancestral == 'G' || ancestral == 'T'))
    return -1;
  return 0;
}

// Called and ALT copies of every deme; false with a message on a ploidy change.
bool TConverter::countCopies(const int32_t* genotypes, int maxPloidy) {
  called.assign(demes.size(), 0);
  alt.assign(demes.size(), 0);
  for (const TMappedSample& s : samples) {
    const int32_t* g = genotypes + static_cast<std::ptrdiff_t>(s.column) * maxPloidy;
    int copies = 0;
    for (; copies < maxPloidy && g[copies] != bcf_int32_vector_end; ++copies) {
      // A missing allele is not called but still counts as a copy for the ploidy check.
      if (bcf_gt_is_missing(g[copies])) continue;
      const int allele = bcf_gt_allele(g[copies]);
      if (allele < 0 || allele >= record->n_allele)
        return fail(recordPlace() + ": sample " + header->samples[s.column] + " has allele " +
                    std::to_string(allele) + " of a site with " + std::to_string(record->n_allele) +
                    " alleles");
      ++called[static_cast<std::size_t>(s.deme)];
      alt[static_cast<std::size_t>(s.deme)] += allele;
    }
    // Each sample must keep the number of values it had at the first record.
    if (copies != s.ploidy)
      return fail(recordPlace() + ": sample " + header->samples[s.column] + " has " +
                  std::to_string(copies) + " gene copies, " + std::to_string(s.ploidy) +
                  " at the first site");
  }
  return true;
}

// Filters are tried in order (callable, FILTER, indel, multiallelic, missing genotypes), and only
// the first matching reason is counted. skip returns true so that reading goes on.
bool TConverter::processRecord() {
  bcf1_t* r = record.get();
  auto skip = [this](TSkipReason reason) {
    ++summary.skipped[static_cast<int>(reason)];
    return true;
  };
  const bool useCallable = !options.callableBed.empty();
  if (useCallable) {
    const char* chrom = bcf_seqname(header.get(), r);
    // Counted before the region test so that warnAboutCallableRegions can tell when no chromosome
    // matches at all.
    if (callable.hasChromosome(chrom)) ++summary.recordsOnCallableChromosomes;
    if (!callable.contains(chrom, r->pos)) return skip(TSkipReason::notCallable);
  }
  // bcf_has_filter takes a non-const char pointer, hence the array.
  char pass[] = "PASS";
  // A record with no FILTER value passes, as does every record under --all-filters.
  if (!options.allFilters && r->d.n_flt > 0 && bcf_has_filter(header.get(), r, pass) != 1)
    return skip(TSkipReason::filtered);
  for (int a = 0; a < r->n_allele; ++a)
    if (!isBase(r->d.allele[a])) return skip(TSkipReason::indel);
  if (r->n_allele > 2) {
    // Multiallelic sites are reported to the spectra before being skipped.
    spectra->addMultiAllelicSite();
    return skip(TSkipReason::multiAllelic);
  }
  const int n = bcf_get_genotypes(header.get(), r, &gt.data, &gt.capacity);
  const int numColumns = bcf_hdr_nsamples(header.get());
  if (n <= 0) return fail(recordPlace() + ": no genotype (GT) field");
  // The maximum ploidy is taken from this record's own value count.
  if (!countCopies(gt.data, n / numColumns)) return false;
  // An unprojected deme needs all its copies called, a projected one only its projection size; a
  // deme of 20 copies projected to 16 keeps a site with 17 called copies.
  for (std::size_t d = 0; d < demes.size(); ++d)
    if (called[d] < demes[d].spectrumCopies) return skip(TSkipReason::missingGenotypes);

  const int polarised = polarisation();
  weights.assign(static_cast<std::size_t>(spectra->numPools()), {});
  int totalCalled = 0, totalAlt = 0;
  for (std::size_t d = 0, pool = 0; d < demes.size(); ++d) {
    const TDemePlan& plan = demes[d];
    if (plan.spectrumCopies == 0) continue;
    totalCalled += called[d];
    totalAlt += alt[d];
    // When REF is derived the derived count is the REF copies; an unknown polarisation uses ALT,
    // which the minor-allele spectra do not depend on.
    const int derived = polarised < 0 ? called[d] - alt[d] : alt[d];
    // The pool index advances only over sampled demes, matching the pool order of TVcfSpectra;
    // each entry holds a weight per derived count out of spectrumCopies.
    weights[pool++] = hypergeometricProjection(called[d], derived, plan.spectrumCopies);
    if (plan.projection >= 0) {
      ++summary.projectedKept[static_cast<std::size_t>(plan.projection)];
      if (called[d] < plan.fullCopies)
        ++summary.projectedWithMissing[static_cast<std::size_t>(plan.projection)];
    }
  }
  ++summary.sitesKept;
  if (polarised == 0) ++summary.sitesUnpolarised;
  // One allele across all called copies: all REF or all ALT.
  const bool monomorphic = totalAlt == 0 || totalAlt == totalCalled;
  if (monomorphic) ++summary.monomorphicInData;
  // With callable regions the VCF holds every site: one allele in the sample is a
  // monomorphic site.
  if (useCallable && monomorphic) {
    spectra->addMonomorphicSites(1);
    return true;
  }
  // polarised != 0 decides whether the derived-allele spectra receive the site.
  spectra->addSite(weights, polarised != 0);
  return true;
}

void TConverter::showProgress(bool last) {
  // Active only when standard error is a terminal; the carriage return overwrites the same line.
  if (!progress) return;
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::fprintf(
      stderr, "\r%lld sites read, %.0f sites/s%s", static_cast<long long>(summary.recordsRead),
      seconds > 0 ? static_cast<double>(summary.recordsRead) / seconds : 0.0, last ? "\n" : "");
  std::fflush(stderr);
}

// The first record is already in record from readFirstRecord and is processed before the loop
// reads the others.
bool TConverter::readSites(bool haveRecord) {
  progress = isatty(STDERR_FILENO) != 0;
  if (!haveRecord) return true;
  summary.recordsRead = 1;
  if (!processRecord()) return false;
  while (true) {
    const int status = readNext(file.get(), header.get(), record.get());
    if (status == -1) break;
    ++summary.recordsRead;
    if (status < -1)
      return fail(recordPlace() + ": unreadable record (malformed VCF, or a damaged file)");
    if (!processRecord()) return false;
    // Updates the progress line every 65536 records.
    if ((summary.recordsRead & 0xFFFF) == 0) showProgress(false);
  }
  // A damaged compressed file can end early without an error from the reader.
  if (file->format.compression == bgzf && file->fp.bgzf->errcode)
    return fail(options.vcfFile + ": damaged or truncated compressed data after record " +
                std::to_string(summary.recordsRead));
  // The final call ends the progress line with a newline.
  showProgress(true);
  return true;
}

// Warns when the callable file holds no site, or when records were read but none lay on a
// chromosome it names.
void TConverter::warnAboutCallableRegions() const {
  if (options.callableBed.empty()) return;
  if (callable.numSites() == 0) {
    std::cerr << "Warning: " << options.callableBed << " holds no callable region: no site of "
              << options.vcfFile << " is callable" << std::endl;
  } else if (summary.recordsRead > 0 && summary.recordsOnCallableChromosomes == 0) {
    std::cerr << "Warning: no chromosome of " << options.callableBed << " ("
              << someNames(callable.chromosomes()) << ") is a chromosome of the sites of "
              << options.vcfFile << ": no site is callable" << std::endl;
  }
}

// Sites given with --monomorphic are added here once; with --callable they were already counted
// during reading.
bool TConverter::writeFiles() {
  if (options.monomorphicSites > 0)
    spectra->addMonomorphicSites(static_cast<double>(options.monomorphicSites));
  summary.monomorphicSites = spectra->monomorphicSites;
  // Refuses to write when nothing was kept and no monomorphic site exists, unless --allow-empty is
  // given.
  if (summary.sitesKept == 0 && summary.monomorphicSites == 0 && !options.allowEmpty)
    return fail("no site of " + options.vcfFile +
                " is kept and no monomorphic site is given: every spectrum would be all zero, "
                "so none is written (--allow-empty writes them)");
  return writeSpectraInPlace(*spectra, options.outName, summary.filesWritten);
}

void TConverter::printSummary() const {
  if (options.quiet) return;
  std::ostream& out = std::cout;
  printDemes(out);
  int64_t skipped = 0;
  for (int64_t n : summary.skipped) skipped += n;
  out << "Sites read: " << summary.recordsRead << "\n";
  out << "Sites kept: " << summary.sitesKept << " (" << summary.monomorphicInData
      << " with a single allele in the sample)\n";
  out << "Sites skipped: " << skipped << "\n";
  // The notCallable count is shown only when callable regions were used.
  for (int k = 0; k < static_cast<int>(TSkipReason::count); ++k)
    if (k != static_cast<int>(TSkipReason::notCallable) || !options.callableBed.empty())
      out << "  " << kReasonNames[k] << ": " << summary.skipped[k] << "\n";
  if (options.switches.compDAF)
    out << "  no ancestral allele: " << summary.sitesUnpolarised
        << " (kept in the minor-allele spectra, left out of the derived-allele spectra)\n";
  for (std::size_t k = 0; k < projectedDemes.size(); ++k)
    out << "Projection of " << map.demeLabel(projectedDemes[k].first) << " to "
        << projectedDemes[k].second << " gene copies: " << summary.projectedKept[k]
        << " sites kept, " << summary.projectedWithMissing[k]
        << " of them with missing genotypes there\n";
  if (!options.callableBed.empty())
    out << "Monomorphic sites counted in the callable regions: " << summary.monomorphicSites
        << "\n";
  else if (options.monomorphicSites >= 0)
    out << "Monomorphic sites (--monomorphic): " << summary.monomorphicSites << "\n";
  else
    out << "Monomorphic sites: none given (no --monomorphic or --callable): only polymorphic "
           "sites will be scored (estimation option -0)\n";
  printPloidies(out);
  for (const std::string& name : summary.filesWritten) out << "Written: " << name << "\n";
}

// Which deme each index is, with its samples and gene copies: the order of the files.
void TConverter::printDemes(std::ostream& out) const {
  // Counts the mapped samples of each deme index; gene copies come from the plan.
  std::vector<int> numSamples(demes.size(), 0);
  for (const TMappedSample& s : samples) ++numSamples[static_cast<std::size_t>(s.deme)];
  out << "Demes (index, name, samples, gene copies):\n";
  for (std::size_t d = 0; d < demes.size(); ++d) {
    out << "  " << map.demeLabel(static_cast<int>(d)) << ": " << numSamples[d] << " samples, "
        << demes[d].fullCopies << " gene copies";
    if (demes[d].projection >= 0) out << " (projected to " << demes[d].spectrumCopies << ")";
    out << "\n";
  }
}

// Samples whose ploidy is not that of most samples (a haploid male X, a mislabelled
// sample): listed, as they weigh differently in their deme's spectrum.
void TConverter::printPloidies(std::ostream& out) const {
  // The usual ploidy is the one with the most samples; on a tie the smaller ploidy wins, since the
  // map iterates in ascending order and only a strictly larger count replaces it. Three haploid
  // and three diploid samples give a usual ploidy of 1.
  std::map<int, int> samplesOfPloidy;
  for (const TMappedSample& s : samples) ++samplesOfPloidy[s.ploidy];
  if (samplesOfPloidy.size() < 2) return;
  int usual = 0, most = 0;
  for (const auto& [ploidy, count] : samplesOfPloidy)
    if (count > most) {
      most = count;
      usual = ploidy;
    }
  std::vector<std::string> others;
  for (const TMappedSample& s : samples)
    if (s.ploidy != usual)
      others.push_back(std::string(header->samples[s.column]) + " (" + std::to_string(s.ploidy) +
                       (s.ploidy == 1 ? " copy)" : " copies)"));
  out << "Samples of another ploidy than the " << usual << " copies of " << most
      << " samples: " << someNames(others) << "\n";
}

int TConverter::run() {
  bool haveRecord = false;
  // && stops at the first failing step; no file is written before writeFiles, which runs only
  // after every earlier step succeeded.
  bool ok = readInputs() && openVcf() && mapSamples() && readFirstRecord(haveRecord) &&
            planDemes() && readSites(haveRecord);
  if (ok) warnAboutCallableRegions();
  ok = ok && writeFiles();
  if (!ok) return 1;
  printSummary();
  return 0;
}

}  // namespace

// Opened in binary mode, so line endings are kept as they are in the file.
bool readWholeFile(const std::string& name, std::string& text) {
  std::ifstream in(name, std::ios::binary);
  if (!in) return false;
  std::ostringstream buffer;
  buffer << in.rdbuf();
  text = buffer.str();
  return true;
}

int convertVcfToSpectra(const TSfsOptions& options, TConversionSummary* summary) {
  TConversionSummary local;
  // A local summary is used when the caller passes none.
  TConverter converter(options, summary ? *summary : local);
  return converter.run();
}
