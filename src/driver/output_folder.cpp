/*
 * Prepares a run's output folder. It makes the folder if needed, then holds an exclusive,
 * non-blocking flock on it, so a second run on the same folder stops instead of writing. The lock
 * lasts as long as the TOutputFolderLock's descriptor stays open. listFolderFiles records the last
 * write time of every regular file below the folder, and countUnchangedFiles compares against that
 * snapshot.
 */
#include "driver/output_folder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>

namespace fs = std::filesystem;

TOutputFolderLock::~TOutputFolderLock() {
  if (fd >= 0) ::close(fd);  // closing the descriptor releases the lock
}

namespace {

// Makes the folder when it is missing; false, saying why, when it cannot be made (a
// working folder the run may not write into says so, not that the folder is missing).
bool makeOutputFolder(const std::string& folder) {
  // With EEXIST, a non-directory of that name passes here but fails the O_DIRECTORY open below.
  if (::mkdir(folder.c_str(), 0755) == 0 || errno == EEXIST) return true;
  const int error = errno;
  // errno is saved first because the filesystem calls below may change it.
  const fs::path parent = fs::absolute(folder).parent_path();
  std::cerr << "Unable to create the output folder \"" << folder << "\"";
  if (error == EACCES || error == EROFS || error == EPERM)
    std::cerr << ": the working folder \"" << parent.string() << "\" cannot be written into ("
              << std::strerror(error) << ")";
  else
    std::cerr << ": " << std::strerror(error);
  std::cerr << std::endl;
  return false;
}

}  // namespace

bool TOutputFolderLock::acquire(const std::string& folder) {
  if (!makeOutputFolder(folder)) return false;
  // O_CLOEXEC keeps child processes from inheriting the descriptor, and with it the lock.
  fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    std::cerr << "Unable to use the output folder \"" << folder << "\": " << std::strerror(errno)
              << std::endl;
    return false;
  }
  // LOCK_NB makes a held lock fail at once with EWOULDBLOCK instead of waiting.
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
  const int error = errno;
  ::close(fd);
  // Reset so that the destructor does not close the descriptor again.
  fd = -1;
  if (error == EWOULDBLOCK)
    std::cerr << "Another run is writing into the output folder \"" << folder
              << "\": this run stops without writing anything (let the other run end, or "
                 "give this parameter file another name)"
              << std::endl;
  else
    std::cerr << "Unable to lock the output folder \"" << folder << "\": " << std::strerror(error)
              << std::endl;
  return false;
}

TFolderFiles listFolderFiles(const std::string& folder) {
  TFolderFiles files;
  std::error_code ec;
  // An error ends the walk, and the files gathered so far are kept.
  for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code fileError;
    if (!it->is_regular_file(fileError)) continue;
    const fs::file_time_type written = it->last_write_time(fileError);
    // A file whose time cannot be read is left out.
    if (!fileError) files[it->path().string()] = written;
  }
  return files;
}

int countUnchangedFiles(const TFolderFiles& before) {
  int count = 0;
  for (const auto& [path, written] : before) {
    std::error_code ec;
    const fs::file_time_type now = fs::last_write_time(path, ec);
    // A deleted or rewritten file is not counted.
    if (!ec && now == written) ++count;
  }
  return count;
}
