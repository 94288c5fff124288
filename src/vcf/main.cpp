// orvenna-sfs: observed site frequency spectra of a VCF/BCF file and a population map,
// or of an .fs spectrum, written as the .obs files an estimation run reads.
#include <iostream>
#include <string>
#include <vector>

#include "vcf/fs_converter.h"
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
  if (!options.fsFile.empty()) return convertFsToSpectra(options);
  return convertVcfToSpectra(options);
}
