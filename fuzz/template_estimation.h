// The estimation file behind the fuzz entries of the definition and initial-values
// readers: two simple parameters, two bounds and a parameter-range parameter between
// them, and a complex parameter.  Read, its names to substitute are
//   NPOP MIG T1 T2 TSPLIT | TSPLIT NM
// (simple parameters, then the complex ones; the first TSPLIT is the hidden simple
// parameter under its visible name).
#pragma once

#include <cstdlib>
#include <iostream>
#include <sstream>

#include "parameters/template_parameters.h"

namespace fuzz_support {

constexpr const char* kTemplateEstimationText =
    "[PARAMETERS]\n"
    "1 NPOP unif 100 1000 output\n"
    "0 MIG logunif 1e-4 1e-2 output\n"
    "1 T1 unif 10 100 output\n"
    "1 T2 unif 200 300 output\n"
    "1 TSPLIT unif T1 T2 paraminrange\n"
    "[COMPLEX PARAMETERS]\n"
    "0 NM = NPOP*MIG output\n";

// Reads kTemplateEstimationText into `params` as a template run reads its estimation
// file; aborts when the text is refused (the fuzz entry itself would be broken).
inline void readTemplateEstimation(TTemplateParameters& params) {
  std::istringstream in(kTemplateEstimationText);
  if (!params.sampleParams.readEstimationFile(in)) {
    std::cerr << "fuzz entry: the fixed estimation text is refused" << std::endl;
    std::abort();
  }
  params.useEstimationParameters();
}

}  // namespace fuzz_support
