// The fuzzing entry of the .fs spectrum reader, shared by the libFuzzer target, the
// replay executable and the corpus test.  Spectra are read up to 10000 entries.  When
// the input is accepted, the spectrum is whole (a value and a mask flag per entry, a
// name per population or none, every used value a finite count); when it is refused,
// the message names the file.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <string>

#include "sfs/fs_file.h"

namespace fsspectrum_fuzz {

// The first fault in an accepted spectrum, or nullptr.
inline const char* acceptedFault(const TFsSpectrum& fs) {
  if (fs.dims.empty()) return "accepted without dimensions";
  for (int d : fs.dims)
    if (d < 2) return "a dimension below 2";
  if (fs.numEntries() > 10000) return "more entries than allowed";
  if (static_cast<int64_t>(fs.values.size()) != fs.numEntries() ||
      fs.mask.size() != fs.values.size())
    return "values or mask flags not one per entry";
  if (!fs.names.empty() && fs.names.size() != fs.dims.size()) return "names not one per dimension";
  for (std::size_t i = 0; i < fs.values.size(); ++i)
    if (!fs.mask[i] && !(std::isfinite(fs.values[i]) && fs.values[i] >= 0))
      return "an unmasked value that is no count";
  return nullptr;
}

inline int readFsInput(const uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  TFsSpectrum fs;
  std::string error;
  const char* fault = nullptr;
  if (readFsText("fuzz.fs", text, 10000, fs, error))
    fault = acceptedFault(fs);
  else if (error.rfind("fuzz.fs", 0) != 0)
    fault = "a refusal that does not name the file";
  if (fault) {
    std::cerr << "fsspectrum_fuzz: " << fault << std::endl;
    std::abort();
  }
  return 0;
}

}  // namespace fsspectrum_fuzz
