// Exported pages written piece by piece as the page makes them, so that
// neither the page nor this process ever holds a large page whole. Each
// page goes to a temporary file beside its destination, which it replaces
// in one rename once the last piece is in: until then the destination
// keeps its old contents (or stays absent), and a page abandoned halfway
// leaves nothing behind, also when the page that wrote it goes away.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "base/result.h"

namespace vorlane {

class PageFiles {
 public:
  PageFiles() = default;
  PageFiles(const PageFiles&) = delete;
  PageFiles& operator=(const PageFiles&) = delete;
  // Removes the temporary files of pages still open (the page that wrote
  // them went away before finishing).
  ~PageFiles();

  // Starts a page for `path`, written by the page `owner` (the label of
  // the window whose page asked): creates the missing folders above it and an
  // empty temporary file beside it (with the mode an existing regular file
  // at `path` has, as a replaced file keeps its permissions). Answers the
  // handle that names the page in the calls below. While the page is open
  // its temporary file is named in this process's record in
  // `record_folder` (unfinished_exports.h; none when empty), so that a
  // kill leaves nothing the next start does not remove. Errors:
  // "not_a_regular_file" (a device node, FIFO or socket at `path`, never
  // replaced), "parent_directory_missing", "temporary_file_name_exhausted",
  // or the operating system's text.
  Result<std::string> open(const std::string& owner, const std::string& path,
                           const std::string& record_folder = "");

  // Appends `bytes` to the page's temporary file. "export_file_unknown" for
  // a handle that names no open page; a failed write answers the operating
  // system's text and leaves the page open (the caller then abandons it).
  Status append(const std::string& handle, std::string_view bytes);

  // With `keep`, flushes the temporary file and renames it over the
  // destination (then flushes the folder); otherwise removes it, the
  // destination untouched. Either way the handle is void afterwards, and a
  // failed keep removes the temporary file too. "export_file_unknown" for a
  // handle that names no open page.
  Status finish(const std::string& handle, bool keep);

  // Removes the temporary files of the pages `owner` still has open and
  // voids their handles, the destinations untouched: the page that was
  // writing them is gone (reloaded, navigated away or its window closed)
  // and will never finish them. A piece being written meanwhile completes
  // first.
  void abandon(const std::string& owner);

 private:
  struct OpenPage;
  // Writes the record of the temporary files still open (or removes it).
  void update_record();
  // Keeps (renames over its destination) or removes the temporary file of
  // `page`, which no handle names any more.
  static Status finish_page(OpenPage& page, bool keep);

  std::mutex mutex_;
  std::map<std::string, std::shared_ptr<OpenPage>> pages_;
  std::uint64_t last_handle_ = 0;
  // Held from reading the open pages to writing the record, so records are
  // written in the order of the changes.
  std::mutex record_mutex_;
  std::string record_folder_;
};

// The process's pages in writing, shared by the export commands.
PageFiles& page_files();

}  // namespace vorlane
