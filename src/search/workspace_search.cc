#include "search/workspace_search.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_set>

#include "base/document_limits.h"
#include "base/file_io.h"
#include "base/regular_file.h"
#include "documents/directory.h"
#include "documents/read_text.h"
#include "documents/text_encoding.h"
#include "search/plain_search.h"

namespace vorlane::search {
namespace {

using Clock = std::chrono::steady_clock;

// How often a waiting thread looks at the cancellation flag, which is set
// without a notification.
constexpr auto kCancelPoll = std::chrono::milliseconds(20);

// The number of reading and matching tasks: the machine's threads, at most
// eight (the disk and the page's intake gain nothing from more).
unsigned worker_count(unsigned asked) {
  if (asked > 0) return asked;
  return std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
}

bool is_markdown_name(std::string_view name) {
  auto ends_with = [&](std::string_view suffix) {
    if (name.size() < suffix.size()) return false;
    const std::string_view tail = name.substr(name.size() - suffix.size());
    return std::equal(tail.begin(), tail.end(), suffix.begin(), [](char a, char b) {
      return (a >= 'A' && a <= 'Z' ? static_cast<char>(a - 'A' + 'a') : a) == b;
    });
  };
  return ends_with(".md") || ends_with(".markdown");
}

// A file at least this large that may hold up the first results is first
// searched in its head alone (the lines within about kHeadBytes), so that
// the first page can be sent before the whole file has been searched: the
// first file in list order is not always the smallest, and every file
// after it waits for it. The head is searched twice; a few per cent of
// such a file.
constexpr std::size_t kEarlyFileBytes = 256u << 10;
constexpr std::size_t kHeadBytes = 64u << 10;

// One file of the list and, once a worker is done with it, its matches.
struct Slot {
  std::string path;
  // The matches of the file's head, while the rest is being searched;
  // the first of the file's matches, in order.
  std::vector<SearchMatch> early;
  // How many of the file's first matches went with the head's (then the
  // finished file sends the matches after them).
  std::size_t early_sent = 0;
  // Set once the worker has taken `early_sent`: the head is not sent then.
  bool finishing = false;
  bool done = false;
  // With an encoder: only those whose line texts may still be sent.
  std::vector<SearchMatch> matches;
  std::size_t match_count = 0;
  std::string encoded;
  // The first match is in the file's name (its line text is the name).
  bool name_match = false;
};

// What the listing thread and the workers share, under `mutex`.
struct Job {
  Job(const WorkspaceSearchRequest& request, const WorkspaceSearchOutput& output)
      : request(request),
        encode(output.encode),
        lines_for_first(output.lines_for_first),
        lines_wanted(output.lines_for_first > 0) {}

  const WorkspaceSearchRequest request;
  const decltype(WorkspaceSearchOutput::encode) encode;
  const std::size_t lines_for_first;
  // False once the matches sent hold the first `lines_for_first`: later
  // files keep no line texts but their name's.
  std::atomic<bool> lines_wanted;
  std::mutex mutex;
  std::condition_variable changed;
  std::deque<Slot> slots;  // stable references while the list grows
  std::size_t next_to_take = 0;
  // Set with the first batch: from then on no file's head is searched on
  // its own.
  std::atomic<bool> first_sent{false};
  bool listing_done = false;
  bool stopping = false;
  unsigned running_workers = 0;
};

// A document's text as the editor would open it, or nothing where it would
// refuse it. read_text_with_identity also measures the whole text as
// escaped for its reply (a pass over every byte that took a third of a
// search's time), which can refuse only a text longer than a sixth of that
// bound (no byte escapes to more than six): only such a text is read
// through it.
std::optional<std::string> read_searched_text(const std::string& path) {
  RegularFileRules rules;
  rules.max_bytes = kMaxDocumentBytes;
  Result<RegularFile> file = open_regular_file(path, rules);
  if (!file) return std::nullopt;
  Result<std::string> bytes = read_to_end(file->fd.get(), kMaxDocumentBytes);
  if (!bytes) return std::nullopt;
  Result<DecodedText> decoded = decode_text_bytes(std::move(*bytes));
  if (!decoded) return std::nullopt;
  if (decoded->text.size() > kMaxDocumentReplyBytes / 6) {
    Result<TextFileContent> read = read_text_with_identity(path);
    if (!read) return std::nullopt;
    return std::move(read->decoded.text);
  }
  return std::move(decoded->text);
}

// The matches of one document's name and text.
std::vector<SearchMatch> search_text(const WorkspaceSearchRequest& request, std::string_view name,
                                     std::string_view text) {
  if (!request.use_regex)
    return plain_search_body(name, text, request.query, request.filename_only);
  Result<std::vector<SearchMatch>> found =
      search_regex_body(name, text, request.query, request.filename_only);
  return found ? std::move(*found) : std::vector<SearchMatch>{};
}

// The first matches of `text`: those of the lines that end within about
// kHeadBytes (both searches go line by line, so these are the first of the
// whole text's matches, in order and under the same bounds); nothing for a
// text with no line feed past that point.
std::vector<SearchMatch> search_head(const WorkspaceSearchRequest& request, std::string_view name,
                                     std::string_view text) {
  const void* feed = std::memchr(text.data() + kHeadBytes, '\n', text.size() - kHeadBytes);
  if (feed == nullptr) return {};
  const auto end = static_cast<std::size_t>(static_cast<const char*>(feed) - text.data()) + 1;
  const std::string_view head = text.substr(0, end);
  const auto whole_lines = static_cast<std::uint32_t>(std::count(head.begin(), head.end(), '\n'));
  std::vector<SearchMatch> matches = search_text(request, name, head);
  // The head ends in a line feed, after which a search of it alone sees
  // one more, empty, line: not a line of the text.
  std::erase_if(matches, [&](const SearchMatch& match) { return match.line > whole_lines; });
  return matches;
}

void work(const std::shared_ptr<Job>& job, const std::atomic<bool>& cancelled) {
  std::unique_lock lock(job->mutex);
  for (;;) {
    while (!job->stopping && !cancelled.load() && job->next_to_take == job->slots.size() &&
           !job->listing_done)
      job->changed.wait_for(lock, kCancelPoll);
    if (job->stopping || cancelled.load() || job->next_to_take == job->slots.size()) break;
    Slot& slot = job->slots[job->next_to_take++];
    const std::string path = slot.path;
    lock.unlock();
    std::vector<SearchMatch> matches;
    std::string encoded;
    std::size_t count = 0;
    bool name_match = false;
    try {
      std::string text;
      bool readable = true;
      if (!job->request.filename_only) {
        std::optional<std::string> read = read_searched_text(path);
        readable = read.has_value();
        if (read) text = std::move(*read);
      }
      const std::string_view name = searched_name(path);
      if (readable && text.size() >= kEarlyFileBytes && !job->first_sent.load()) {
        std::vector<SearchMatch> early = search_head(job->request, name, text);
        if (!early.empty()) {
          lock.lock();
          if (!slot.finishing) slot.early = std::move(early);
          job->changed.notify_all();
          lock.unlock();
        }
      }
      if (readable) matches = search_text(job->request, name, text);
      // The matches the head's batch took are not sent again.
      lock.lock();
      slot.finishing = true;
      slot.early = {};
      const std::size_t sent = std::min(slot.early_sent, matches.size());
      lock.unlock();
      matches.erase(matches.begin(), matches.begin() + static_cast<std::ptrdiff_t>(sent));
      count = matches.size();
      name_match = sent == 0 && count > 0 && matches[0].line == 1 && matches[0].line_text == name;
      if (count > 0 && job->encode) {
        encoded = job->encode(path, matches);
        // Only line texts that may still be sent are kept.
        const std::size_t keep = job->lines_wanted.load() ? std::min(count, job->lines_for_first)
                                 : name_match             ? 1
                                                          : 0;
        matches.erase(matches.begin() + static_cast<std::ptrdiff_t>(keep), matches.end());
      }
    } catch (...) {
      // Out of memory for this file: it is left out like an unreadable one.
      matches = {};
      encoded = {};
      count = 0;
    }
    lock.lock();
    slot.matches = std::move(matches);
    slot.encoded = std::move(encoded);
    slot.name_match = name_match;
    slot.match_count = count;
    slot.done = true;
    job->changed.notify_all();
  }
  --job->running_workers;
  job->changed.notify_all();
}

// The listing, the ordering and the sending, on the command's own thread.
class Coordinator {
 public:
  Coordinator(std::shared_ptr<Job> job, const std::atomic<bool>& cancelled,
              const WorkspaceSearchOutput& output)
      : job_(std::move(job)), cancelled_(cancelled), output_(output) {}

  bool cancelled() const { return cancelled_.load(); }

  // Lists every root and the recent files; false when cancelled.
  bool list() {
    for (const std::string& root : job_->request.roots) {
      std::deque<std::string> queue{root};
      while (!queue.empty()) {
        if (cancelled()) return false;
        Result<std::vector<DirEntry>> entries = list_directory(queue.front());
        queue.pop_front();
        if (!entries) continue;
        std::vector<std::string> files;
        for (DirEntry& entry : *entries) {
          if (entry.is_dir) {
            if (!entry.name.starts_with('.')) queue.push_back(std::move(entry.path));
          } else if (is_markdown_name(entry.name)) {
            files.push_back(std::move(entry.path));
          }
        }
        add(std::move(files));
        forward(false);
      }
    }
    std::vector<std::string> recent;
    for (const std::string& path : job_->request.recent)
      if (is_markdown_name(path)) recent.push_back(path);
    add(std::move(recent));
    std::lock_guard lock(job_->mutex);
    job_->listing_done = true;
    job_->changed.notify_all();
    return true;
  }

  // Sends what is left as it is found; false when cancelled.
  bool finish() {
    std::unique_lock lock(job_->mutex);
    while (sent_upto_ < job_->slots.size()) {
      if (cancelled()) return false;
      job_->changed.wait_for(lock, kCancelPoll);
      lock.unlock();
      forward(false);
      lock.lock();
    }
    lock.unlock();
    if (cancelled()) return false;
    forward(true);
    return !cancelled();
  }

  std::size_t file_count() {
    std::lock_guard lock(job_->mutex);
    return job_->slots.size();
  }

 private:
  void add(std::vector<std::string> files) {
    std::lock_guard lock(job_->mutex);
    for (std::string& path : files) {
      if (!seen_.insert(path).second) continue;
      Slot slot;
      slot.path = std::move(path);
      job_->slots.push_back(std::move(slot));
    }
    job_->changed.notify_all();
  }

  // Takes the finished files that follow those already taken, and sends
  // the batch when it is due: the first match at once, then, after the
  // first pause, one batch per interval or per max_batch_matches, and
  // whatever is left at the end.
  void forward(bool at_end) {
    for (;;) {
      bool full = false;
      {
        std::lock_guard lock(job_->mutex);
        while (sent_upto_ < job_->slots.size() && job_->slots[sent_upto_].done) {
          Slot& slot = job_->slots[sent_upto_++];
          if (slot.match_count == 0) continue;
          std::size_t line_count = slot.matches.size();
          if (job_->encode) {
            // The search's first lines_for_first matches with their lines,
            // and a name's match with the name.
            std::size_t wanted = forwarded_matches_ < output_.lines_for_first
                                     ? output_.lines_for_first - forwarded_matches_
                                     : 0;
            if (slot.name_match) wanted = std::max<std::size_t>(wanted, 1);
            line_count = std::min(wanted, slot.matches.size());
            slot.matches.erase(slot.matches.begin() + static_cast<std::ptrdiff_t>(line_count),
                               slot.matches.end());
          }
          forwarded_matches_ += slot.match_count;
          pending_matches_ += slot.match_count;
          if (forwarded_matches_ >= output_.lines_for_first) job_->lines_wanted.store(false);
          pending_.push_back(
              FileMatches{slot.path, std::move(slot.matches), std::move(slot.encoded), line_count});
          slot.matches = {};
          slot.encoded = {};
          if (pending_matches_ >= output_.max_batch_matches) {
            full = true;
            break;
          }
        }
        if (!sent_any_ && pending_.empty()) take_head();
      }
      if (pending_.empty() || cancelled()) return;
      const auto now = Clock::now();
      const bool paused = sent_any_ && now - first_send_ < output_.first_pause;
      const bool due =
          !sent_any_ || at_end || (!paused && (full || now - last_send_ >= output_.batch_interval));
      if (!due) return;
      if (!sent_any_) {
        first_send_ = now;
        job_->first_sent.store(true);
      }
      output_.send(std::move(pending_));
      pending_ = {};
      pending_matches_ = 0;
      sent_any_ = true;
      last_send_ = now;
      if (!full) return;
    }
  }

  // Takes the head's matches of the first file not yet sent, while the rest
  // of it is still being searched, as the search's first results. Called
  // under the job's lock.
  void take_head() {
    if (sent_upto_ >= job_->slots.size()) return;
    Slot& slot = job_->slots[sent_upto_];
    if (slot.finishing || slot.early.empty() || slot.early_sent > 0) return;
    std::vector<SearchMatch> early = std::move(slot.early);
    slot.early = {};
    slot.early_sent = early.size();
    std::string encoded;
    if (job_->encode) {
      encoded = job_->encode(slot.path, early);
      early.resize(std::min(early.size(), output_.lines_for_first));
    }
    const std::size_t line_count = early.size();
    forwarded_matches_ += slot.early_sent;
    pending_matches_ += slot.early_sent;
    if (forwarded_matches_ >= output_.lines_for_first) job_->lines_wanted.store(false);
    pending_.push_back(FileMatches{slot.path, std::move(early), std::move(encoded), line_count});
  }

  std::shared_ptr<Job> job_;
  const std::atomic<bool>& cancelled_;
  const WorkspaceSearchOutput& output_;
  std::unordered_set<std::string> seen_;
  std::size_t sent_upto_ = 0;
  std::vector<FileMatches> pending_;
  std::size_t pending_matches_ = 0;
  std::size_t forwarded_matches_ = 0;
  bool sent_any_ = false;
  Clock::time_point first_send_;
  Clock::time_point last_send_;
};

}  // namespace

std::string_view searched_name(std::string_view path) {
  std::string_view trimmed = path;
  while (trimmed.size() > 1 && (trimmed.back() == '/' || trimmed.back() == '\\'))
    trimmed.remove_suffix(1);
  const std::size_t slash = trimmed.find_last_of("/\\");
  const std::string_view last =
      slash == std::string_view::npos ? trimmed : trimmed.substr(slash + 1);
  return last.empty() ? path : last;
}

Result<std::size_t> run_workspace_search(const WorkspaceSearchRequest& request, Runtime& runtime,
                                         const std::atomic<bool>& cancelled,
                                         const WorkspaceSearchOutput& output, unsigned workers) {
  if (request.query.empty()) return std::size_t{0};
  // A refused pattern answers before any folder is read; compiled here, it
  // is also in the compiled-query cache the workers use.
  if (request.use_regex) {
    Result<std::vector<SearchMatch>> check = search_regex_body("", "", request.query, true);
    if (!check) return std::move(check).take_error();
  }
  if (cancelled.load()) return make_error(std::string(kSearchCancelled));

  auto job = std::make_shared<Job>(request, output);
  const unsigned count = worker_count(workers);
  job->running_workers = count;
  for (unsigned i = 0; i < count; ++i) runtime.spawn([job, &cancelled] { work(job, cancelled); });

  Coordinator coordinator(job, cancelled, output);
  const bool complete = coordinator.list() && coordinator.finish();

  // The workers use `cancelled`, owned by the caller: wait for them to go.
  std::unique_lock lock(job->mutex);
  job->stopping = true;
  job->changed.notify_all();
  job->changed.wait(lock, [&] { return job->running_workers == 0; });
  lock.unlock();
  if (!complete) return make_error(std::string(kSearchCancelled));
  return coordinator.file_count();
}

}  // namespace vorlane::search
