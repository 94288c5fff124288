// The fuzzing entry of the observed-spectrum readers, shared by the libFuzzer target, the
// replay executable and the corpus test.  The first byte chooses the model and the file
// (0: one deme of 4 genes, model_DAFpop0.obs; 1: demes of 2 and 3 genes,
// model_jointDAFpop1_0.obs; 2: the same demes pooled, model_DAFpooled.obs; 3: the same
// demes, model_DSFS.obs) and, by its bit 2, whether monomorphic sites are left out (-0);
// the rest is the text of the file, written in a scratch folder of the process.  When the
// input is accepted, every observation announced is read, each spectrum has the model's
// classes, holds finite non-negative counts and some site to score.
#pragma once

#include <unistd.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <system_error>
#include <vector>

#include "coalescent/deme_collection.h"
#include "null_buffer.h"
#include "sfs/obs_afs.h"

namespace obsspectrum_fuzz {

namespace fs = std::filesystem;

// The folder of the process's spectrum file, removed when the process ends.
inline const fs::path& scratchFolder() {
  struct TFolder {
    TFolder()
        : path(fs::temp_directory_path() /
               ("orv_obsspectrum_fuzz_" + std::to_string(static_cast<long>(getpid())))) {
      fs::create_directories(path);
    }
    ~TFolder() {
      std::error_code ec;
      fs::remove_all(path, ec);
    }
    fs::path path;
  };
  static const TFolder folder;
  return folder.path;
}

inline TDemeCollection demes(const std::vector<int>& samples) {
  TDemeCollection c;
  c.numDemes = static_cast<int>(samples.size());
  c.demes.resize(samples.size());
  for (std::size_t d = 0; d < samples.size(); ++d) {
    c.demes[d].demeId = static_cast<int>(d);
    c.demes[d].sampleSize = samples[d];
    c.demes[d].sfsPool = static_cast<int>(d);
  }
  return c;
}

inline bool countsFine(const std::vector<double>& v, std::size_t size, bool withMono) {
  if (v.size() != size) return false;
  double scored = 0;
  for (std::size_t k = 0; k < v.size(); ++k) {
    if (!std::isfinite(v[k]) || v[k] < 0) return false;
    if (k > 0 || withMono) scored += v[k];
  }
  return scored > 0;
}

// The first fault in accepted spectra, or nullptr.
inline const char* acceptedFault(const TObsAFS& obs, int kind, bool withMono) {
  if (obs.numObs < 1) return "accepted without an observation";
  const std::size_t numObs = static_cast<std::size_t>(obs.numObs);
  if (kind == 3) {
    if (obs.obsMultiDAF.size() != numObs) return "observations lost";
    for (const multiSFS& m : obs.obsMultiDAF)
      if (!countsFine(m.sfs, 12, withMono)) return "a multidimensional spectrum out of shape";
    return nullptr;
  }
  if (obs.obsDAF.size() != numObs) return "observations lost";
  for (const AFS& a : obs.obsDAF) {
    const bool fine = kind == 0   ? countsFine(a.pop(0).v, 5, withMono)
                      : kind == 1 ? countsFine(a(1, 0).v, 12, withMono)
                                  : countsFine(a.pop(0).v, 6, withMono);
    if (!fine) return "a spectrum out of shape";
  }
  return nullptr;
}

inline int readObservedSpectrumInput(const uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const int kind = data[0] & 3;
  const bool withMono = (data[0] & 4) == 0;
  const char* const files[] = {"model_DAFpop0.obs", "model_jointDAFpop1_0.obs",
                               "model_DAFpooled.obs", "model_DSFS.obs"};
  const fs::path& dir = scratchFolder();
  for (const char* name : files) fs::remove(dir / name);
  {
    std::ofstream out(dir / files[kind], std::ios::binary);
    out.write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
  }
  TRunSwitches switches;
  switches.compDAF = true;
  switches.includeMonoSites = withMono;
  switches.computePooledSFS = kind == 2;
  switches.isMultiSFS = kind == 3;
  const TDemeCollection c = kind == 0 ? demes({4}) : demes({2, 3});
  const char* fault = nullptr;
  {
    fuzz_support::TSilencedOutput silenced;
    TObsAFS obs(switches);
    if (readObservedSFS(obs, (dir / "model").string(), c))
      fault = acceptedFault(obs, kind, withMono);
  }
  if (fault) {
    std::cerr << "obsspectrum_fuzz: " << fault << std::endl;
    std::abort();
  }
  return 0;
}

}  // namespace obsspectrum_fuzz
