// A folder only this user can enter, made once per process for files that
// other programs (another copy of this one, another user) must never see,
// replace or remove: the pages a PDF export prints from.
//
// The folder is made with mkdtemp under a base folder ($XDG_RUNTIME_DIR,
// else the temporary folder), mode 0700, with a name no other process can
// take. Files inside it need no guarding against other writers. It is
// removed with its files when the process exits normally.
#pragma once

#include <mutex>
#include <string>

#include "base/result.h"

namespace vorlane {

class PrivateFolder {
 public:
  // `base` is where the folder is made; `prefix` starts its name (the rest
  // is six random characters).
  PrivateFolder(std::string base, std::string prefix);
  ~PrivateFolder();
  PrivateFolder(const PrivateFolder&) = delete;
  PrivateFolder& operator=(const PrivateFolder&) = delete;

  // The folder's path, made on the first call. A folder that is no longer
  // this process's own private folder (removed by a clean-up of the
  // temporary folder, its mode changed, or inherited across fork) is left
  // alone and a new one is made. Errors: the system's text of a failed
  // mkdtemp (a missing or unwritable base, for example).
  Result<std::string> path();

  // Removes the folder and the files in it, if this process made it; the
  // next path() makes a new one. Failures are ignored: what cannot be
  // removed is left behind.
  void remove();

 private:
  std::mutex mutex_;
  std::string base_;
  std::string prefix_;
  std::string path_;
  int owner_pid_ = 0;
};

// The base folder of private folders: `runtime_dir` when it names an
// existing folder by an absolute path, else `temp_dir`.
std::string private_folder_base(const std::string& runtime_dir, const std::string& temp_dir);

// The process's private folder under `base`: one per base for the whole
// run, removed when the process exits normally (its objects stay alive, so
// a worker thread still using one at exit never touches a freed object).
PrivateFolder& process_private_folder(const std::string& base);

}  // namespace vorlane
