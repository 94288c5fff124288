// orvenna-sfs: observed site frequency spectra of a VCF/BCF file and a population map,
// written as the .obs files an estimation run reads.
#include <iostream>
#include <string>
#include <vector>

#include "vcf/sfs_options.h"
#include "vcf/vcf_converter.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  TSfsOptions options;
  std::string error;
  if (!parseSfsCommandLine(args, options, error)) {
    std::cerr << "orvenna-sfs: " << error << std::endl;
    return 1;
  }
  if (options.help) {
    std::cout << sfsUsage();
    return 0;
  }
  return convertVcfToSpectra(options);
}
