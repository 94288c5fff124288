/*
 * Writes the result files of an estimation under the settings' working directory and generic name,
 * and passes each file's success through TResultFiles::add, so every writer's return value is that
 * file's result and the name lands under written or failed for summary() to report.
 * writeBestValueFiles writes two files and returns true only when both succeeded.
 */
#include "estimation/result_files.h"

#include <fstream>
#include <ostream>

#include "foundation/output_file.h"
#include "parameters/param_values.h"
#include "sfs/sfs_format.h"

// The ternary picks the list, so each call records the name exactly once; returning ok lets a
// writer forward its write result in one expression.
bool TResultFiles::add(const std::string& name, bool ok) {
  (ok ? written : failed).push_back(name);
  return ok;
}

void TResultFiles::append(const TResultFiles& other) {
  written.insert(written.end(), other.written.begin(), other.written.end());
  failed.insert(failed.end(), other.failed.begin(), other.failed.end());
}

namespace {

std::string joined(const std::vector<std::string>& names) {
  std::string text;
  // The separator goes in only once text is non-empty, so {"a", "b"} gives "a, b" and an empty
  // list gives "".
  for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
  return text;
}

}  // namespace

std::string TResultFiles::summary() const {
  std::string text;
  if (!written.empty()) text = "result files written: " + joined(written);
  if (!failed.empty())
    text += (text.empty() ? "result files not written: " : "; not written: ") + joined(failed);
  // Both lists empty: the fixed message is returned instead of an empty string.
  return text.empty() ? "no result file was written" : text;
}

std::string resultFileName(const TSimSettings& s, const char* suffix) {
  // Plain concatenation with no separator inserted: "out/" + "model" + "_maxL.rsf" gives
  // "out/model_maxL.rsf".
  return std::string(s.workingDirectory.c_str()) + s.genericName.c_str() + suffix;
}

bool writeBestModelFile(TSimSettings& s, const TSampleParameters& params, TResultFiles& files) {
  return files.add(s.maxLikelihoodParFileName(),
                   s.createParFileFromTemplateFileNew(TParamValues(params.params), true));
}

bool writeBestExpectedSpectra(const TSimSettings& s, const TExpectedSFSSimulator& sfs, double lhood,
                              TResultFiles& files) {
  return writeBestExpectedSpectra(s, sfs.expSFS, sfs.demeCollection, lhood, files);
}

bool writeBestExpectedSpectra(const TSimSettings& s, const TExpectedSFS& spectra,
                              const TDemeCollection& c, double lhood, TResultFiles& files) {
  // The name recorded is the wildcard pattern with a note, not one path, since outputExpectedSFS
  // writes the spectra files itself.
  return files.add(resultFileName(s, "_*.txt") + " (expected spectra)",
                   spectra.outputExpectedSFS(s.outputDirectory(), s.genericName.c_str(), 0, 1, true,
                                             false, 1, true, false, false, false, lhood, 0, c));
}

bool writeRescaleFactorFile(const TSimSettings& s, double factor, TResultFiles& files) {
  const std::string name = resultFileName(s, "_maxL.rsf");
  std::ofstream rsf(name, std::ios::trunc);
  rsf << "Rescale_Factor\n" << factor << "\n";
  // Success is whatever closeOutputFile reports for the stream after the two lines were written.
  return files.add(name, closeOutputFile(rsf, name));
}

bool writeBestValueFiles(const TSimSettings& s, const TSampleParameters& params, double best,
                         double maxObs, TResultFiles& files, std::optional<double> independent) {
  const std::string lhoodsName = resultFileName(s, ".bestlhoods");
  std::ofstream lhoods(lhoodsName, std::ios::trunc);
  params.writeParameters(-1, lhoods, true, true);
  // The extra column name is appended to the header row only when an independent likelihood is
  // given, matching the third value written below.
  if (independent) lhoods << "\tEstLhoodIndependent";
  lhoods << "\n";
  if (independent) {
    params.writeParameters(-1, lhoods, false, false);
    lhoods << "\t" << sfsFixed(best, 3) << "\t" << sfsFixed(maxObs, 3) << "\t"
           << sfsFixed(*independent, 3) << std::endl;
  } else {
    writeBestValuesLine(lhoods, params, best, maxObs);
  }
  // Kept apart so the .pv file is still attempted and recorded when .bestlhoods failed.
  const bool written = files.add(lhoodsName, closeOutputFile(lhoods, lhoodsName));
  const std::string valuesName = resultFileName(s, ".pv");
  std::ofstream values(valuesName, std::ios::trunc);
  params.writeAllSimpleParameters(values, true);
  values << "\n";
  params.writeAllSimpleParameters(values, false);
  // add runs before the && so the .pv file is always recorded; the result is true only if both
  // files were written.
  return files.add(valuesName, closeOutputFile(values, valuesName)) && written;
}

void writeBestValuesLine(std::ostream& out, const TSampleParameters& params, double best,
                         double maxObs) {
  params.writeParameters(-1, out, false, false);
  out << "\t" << sfsFixed(best, 3) << "\t" << sfsFixed(maxObs, 3) << std::endl;
}
