#include "estimation/result_files.h"

#include <fstream>
#include <ostream>

#include "foundation/output_file.h"
#include "parameters/param_values.h"
#include "sfs/sfs_format.h"

std::string resultFileName(const TSimSettings& s, const char* suffix) {
  return std::string(s.workingDirectory.c_str()) + s.genericName.c_str() + suffix;
}

bool writeBestModelFile(TSimSettings& s, const TSampleParameters& params) {
  return s.createParFileFromTemplateFileNew(TParamValues(params.params), true);
}

bool writeBestExpectedSpectra(const TSimSettings& s, const TExpectedSFSSimulator& sfs,
                              double lhood) {
  return sfs.expSFS.outputExpectedSFS(s.outputDirectory(), s.genericName.c_str(), 0, 1, true, false,
                                      1, true, false, false, false, lhood, 0, sfs.demeCollection);
}

bool writeRescaleFactorFile(const TSimSettings& s, double factor) {
  const std::string name = resultFileName(s, "_maxL.rsf");
  std::ofstream rsf(name, std::ios::trunc);
  rsf << "Rescale_Factor\n" << factor << "\n";
  return closeOutputFile(rsf, name);
}

bool writeBestValueFiles(const TSimSettings& s, const TSampleParameters& params, double best,
                         double maxObs, std::optional<double> independent) {
  const std::string lhoodsName = resultFileName(s, ".bestlhoods");
  std::ofstream lhoods(lhoodsName, std::ios::trunc);
  params.writeParameters(-1, lhoods, true, true);
  if (independent) lhoods << "\tEstLhoodIndependent";
  lhoods << "\n";
  if (independent) {
    params.writeParameters(-1, lhoods, false, false);
    lhoods << "\t" << sfsFixed(best, 3) << "\t" << sfsFixed(maxObs, 3) << "\t"
           << sfsFixed(*independent, 3) << std::endl;
  } else {
    writeBestValuesLine(lhoods, params, best, maxObs);
  }
  bool written = closeOutputFile(lhoods, lhoodsName);
  const std::string valuesName = resultFileName(s, ".pv");
  std::ofstream values(valuesName, std::ios::trunc);
  params.writeAllSimpleParameters(values, true);
  values << "\n";
  params.writeAllSimpleParameters(values, false);
  return closeOutputFile(values, valuesName) && written;
}

void writeBestValuesLine(std::ostream& out, const TSampleParameters& params, double best,
                         double maxObs) {
  params.writeParameters(-1, out, false, false);
  out << "\t" << sfsFixed(best, 3) << "\t" << sfsFixed(maxObs, 3) << std::endl;
}
