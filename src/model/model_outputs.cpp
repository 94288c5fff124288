/*
 * Decides, once a parameter set is read, whether the outputs the run's switches ask for can be
 * made from this model, writing each refusal to standard error. checkAscertainment gives a
 * three-way answer so a caller can tell a model that merely runs without ascertainment from a
 * request that must stop. refuseUnproducibleOutputs stops at the first failing check. Both read
 * only the switches, the first data type, the deme count, the sample sizes and the mixed-type
 * flags of the settings.
 */
#include "model/model_outputs.h"

#include <iostream>

#include "model/sim_settings.h"

TAscertainmentCheck checkAscertainment(const TSimSettings& s) {
  const TRunSwitches& switches = s.switches;
  // Without ascertainment asked for, nothing else is checked, so an invalid -a or -A passes
  // unnoticed.
  if (!switches.SNPascertainment) return TAscertainmentCheck::fits;
  DataType first = s.firstDataType();
  // Only the first block's data type is tested; later blocks of the chromosome are not looked at.
  if (first != DNA && first != FREQ) {
    std::cerr << "\nImpossible to generate ascertained data for non-SNP or non-DNA data types\n";
    return TAscertainmentCheck::notForModel;
  }
  int deme = switches.ascertainedDeme;
  // The deme is checked first because the panel test below indexes sampleSizes with it; with 3
  // demes, -a 3 is refused here.
  if (deme < 0 || deme >= s.numDemes) {
    std::cerr << "Invalid ascertainment deme (-a " << deme << "): the model of " << s.inputFileName
              << " has demes 0 to " << s.numDemes - 1 << std::endl;
    return TAscertainmentCheck::refused;
  }
  // A panel equal to the sample fits: with 20 sampled genes, -A 20 fits and -A 21 is refused.
  if (switches.ascertainedSize > s.sampleSizes[deme]) {
    std::cerr << "Invalid ascertainment panel (-A " << switches.ascertainedSize
              << "): larger than the sample size of deme " << deme << " (" << s.sampleSizes[deme]
              << ") in " << s.inputFileName << std::endl;
    return TAscertainmentCheck::refused;
  }
  return TAscertainmentCheck::fits;
}

bool refuseUnproducibleOutputs(const TSimSettings& s, bool genotypic) {
  const TRunSwitches& switches = s.switches;
  const DataType first = s.firstDataType();
  if (switches.compMAF || switches.compDAF) {
    if (!switches.OUTPUT_DNA_AS_SNP && first != SNP) {
      std::cerr << "Unable to compute SFS without -s option" << std::endl;
      return false;
    }
    // An empty flag list counts as not mixed; only the first structure's flag is read.
    const bool mixed = !s.hasMixedDataTypes.empty() && s.hasMixedDataTypes[0];
    if ((first != DNA && first != SNP) || mixed) {
      std::cerr << "Unable to compute SFS (-d, -m) for the model of " << s.inputFileName
                << ": spectra need chromosomes of DNA data alone" << std::endl;
      return false;
    }
  }
  if (switches.generateIndividualGenotypeTable && first != DNA) {
    std::cerr << "Unable to output genotype table (-G) for the model of " << s.inputFileName
              << ": it needs DNA data in the first block of the chromosomes" << std::endl;
    return false;
  }
  if (switches.writeVcf && first != DNA) {
    std::cerr << "Unable to output VCF files (--vcf) for the model of " << s.inputFileName
              << ": they need DNA data in the first block of the chromosomes" << std::endl;
    return false;
  }
  // Checked only for genotypic output; the first deme with an odd count, such as 15 genes, ends
  // the call.
  if (genotypic)
    for (int d = 0; d < s.numDemes; ++d)
      if (s.sampleSizes[d] % 2 != 0) {
        std::cerr << "Unable to write genotypic data (-g) for the model of " << s.inputFileName
                  << ": deme " << d << " has an odd sample of " << s.sampleSizes[d] << " genes"
                  << std::endl;
        return false;
      }
  return true;
}
