// The record of export files in writing, by process, so that the files a
// killed process left half-written beside their destinations (".out.html.
// vorlane-PID-N.tmp", page_file.h) are removed at the next start. They can
// be in any folder, so only a record tells where they are.
//
// Each process that writes one keeps one record, "<pid>.exports" in the
// record folder (under the state folder, which outlives a reboot as the
// files do): the boot it belongs to and the path of each of its temporary
// files in writing, rewritten whole (through a temporary file and a
// rename) whenever one is started or ended, and removed when none is left.
#pragma once

#include <string>
#include <vector>

#include "core/shell_host.h"

namespace vorlane {

// "<state_dir>/unfinished-exports"; empty without a state folder (nothing
// is recorded then).
std::string unfinished_exports_folder(const AppPaths& paths);

// Writes this process's record in `folder` (made 0700 when missing) naming
// `temporaries`, or removes it when there are none. A record that cannot
// be written is skipped: the export itself goes on.
void record_unfinished_exports(const std::string& folder,
                               const std::vector<std::string>& temporaries);

// At start: for each record in `folder` whose process no longer runs (of an
// earlier boot, or a process id that is not running, or this process's own
// id, which a new process cannot have written yet), removes each file it
// names whose name is one of that process's temporary names ("." + name +
// ".vorlane-" + its id + "-" + n + ".tmp") and that is a regular file of
// this user, then the record. Records of running processes are left alone.
// Gives the files removed.
std::vector<std::string> remove_unfinished_exports(const std::string& folder);

}  // namespace vorlane
