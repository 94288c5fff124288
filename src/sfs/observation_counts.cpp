/*
 * Rewrites the observation count at the start of spectrum files. It scans one directory for
 * regular files whose names begin with the generic name and end in ".obs". In each file whose text
 * begins with the announced count followed by " observation", it swaps that number for the actual
 * one. Each file is read whole, written to a ".part" file and renamed over the original. A failure
 * removes the temporary file and makes the result false, while the remaining files are still
 * processed.
 */
#include "sfs/observation_counts.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "foundation/output_file.h"

namespace fs = std::filesystem;

namespace {

bool isObservationFile(const fs::directory_entry& entry, const std::string& genericName) {
  const std::string name = entry.path().filename().string();
  return entry.is_regular_file() && name.rfind(genericName, 0) == 0 &&
         entry.path().extension() == ".obs";
}

}  // namespace

bool correctObservationCounts(const std::string& dir, const std::string& genericName,
                              long long announced, long long actual) {
  const std::string prefix = std::to_string(announced) + " observation";
  std::error_code ec;
  bool ok = true;
  // With the error code, a directory that cannot be opened yields no entries, so nothing is
  // rewritten and the result stays true.
  for (const fs::directory_entry& entry : fs::directory_iterator(dir, ec)) {
    if (!isObservationFile(entry, genericName)) continue;
    const std::string path = entry.path().string();
    std::ifstream in(path, std::ios::binary);
    std::string text(std::istreambuf_iterator<char>(in), {});
    if (text.rfind(prefix, 0) != 0) continue;
    // Only the digits are replaced, so announced 100 and actual 37 turn "100 observations" into
    // "37 observations".
    text.replace(0, std::to_string(announced).size(), std::to_string(actual));
    const std::string temporary = path + ".part";
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << text;
    if (!closeOutputFile(out, temporary) || std::rename(temporary.c_str(), path.c_str()) != 0) {
      std::remove(temporary.c_str());
      ok = false;
    }
  }
  return ok;
}
