// The output folder of a run: locked while the run writes into it, so that a second run
// on the same folder stops at once instead of overwriting the first one's files, and
// looked over at the end for files of an earlier run that this one left in place.
#pragma once

#include <filesystem>
#include <map>
#include <string>

class TOutputFolderLock {
 public:
  TOutputFolderLock() = default;
  TOutputFolderLock(const TOutputFolderLock&) = delete;
  TOutputFolderLock& operator=(const TOutputFolderLock&) = delete;
  ~TOutputFolderLock();

  // Makes `folder` when missing and takes an exclusive advisory lock on it, held until
  // destruction.  False, with a message naming the folder, when another run holds it
  // or the folder cannot be made.
  bool acquire(const std::string& folder);

 private:
  int fd = -1;
};

// The regular files under a folder (its subfolders included) with their last write
// times, taken when a run starts.
using TFolderFiles = std::map<std::string, std::filesystem::file_time_type>;
TFolderFiles listFolderFiles(const std::string& folder);

// Files of `before` still present and not written since: files of an earlier run that
// this one did not rewrite.
int countUnchangedFiles(const TFolderFiles& before);
