#include "export/pdf_export.h"

#include <fcntl.h>
#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <filesystem>
#include <future>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "base/atomic_write.h"
#include "base/child_processes.h"
#include "base/os_error.h"
#include "base/path_parts.h"
#include "base/unique_fd.h"
#include "core/app_state.h"
#include "export/pdf_result_slot.h"
#include "export/sheet_background.h"

namespace vorlane {
namespace {

constexpr const char* kTimedOut = "PDF export timed out";
constexpr const char* kNoPdf = "WebView2 could not create the PDF file";
constexpr const char* kNoUrl = "Could not create the temporary PDF export URL";

std::atomic<std::int64_t> time_limit_ms{kDefaultPdfExportTimeLimit.count()};

// Deletes a file the export made; a file that is already gone, or one the
// system refuses to delete, is left to itself.
void remove_quietly(const std::string& path) {
  if (!path.empty()) ::unlink(path.c_str());
}

// What the command shares with the shell's report of one export.
class PdfExportJob {
 public:
  PdfExportJob(ShellHost& shell, std::string window_label, std::string temp_page_path)
      : shell(shell),
        window_label(std::move(window_label)),
        temp_page_path(std::move(temp_page_path)) {}

  ShellHost& shell;
  std::string window_label;
  std::string temp_page_path;
  std::string printed_path;
  PdfResultSlot slot;
  // Steps forward the export window reported.
  std::atomic<std::uint64_t> steps{0};

  // The web processes that may be laying out or printing the page.
  void set_renderers(std::vector<ProcessStamp> renderers) {
    std::lock_guard lock(renderers_mutex_);
    renderers_ = std::move(renderers);
  }
  // The processor time the renderers still running have used, in clock
  // ticks.
  std::uint64_t renderer_ticks() {
    std::vector<ProcessStamp> renderers;
    {
      std::lock_guard lock(renderers_mutex_);
      renderers = renderers_;
    }
    std::uint64_t total = 0;
    for (const ProcessStamp& renderer : renderers) total += processor_ticks(renderer).value_or(0);
    return total;
  }

  // The colour the page asked its sheets to be filled with, as the export
  // window read it before printing.
  void set_sheet_background(std::optional<SheetColour> colour) {
    std::lock_guard lock(sheet_mutex_);
    sheet_background_ = colour;
  }
  std::optional<SheetColour> sheet_background() {
    std::lock_guard lock(sheet_mutex_);
    return sheet_background_;
  }

 private:
  std::mutex renderers_mutex_;
  std::vector<ProcessStamp> renderers_;
  std::mutex sheet_mutex_;
  std::optional<SheetColour> sheet_background_;
};

// Answers, each time it is asked, whether the export moved on since the
// last time: a step of the window, processor time used by the web
// processes laying out and printing the page (WebKit reports nothing while
// it renders the sheets, which takes minutes for a long page on a busy
// machine), or more bytes in the printed file (GTK writes it once the
// sheets are rendered). Tells `progress` of each move.
class ProgressProbe {
 public:
  ProgressProbe(std::shared_ptr<PdfExportJob> job, PdfExportProgress progress)
      : job_(std::move(job)), progress_(std::move(progress)) {}

  bool operator()() {
    const std::uint64_t steps = job_->steps.load();
    const std::uint64_t rendering = job_->renderer_ticks();
    struct stat printed {};
    const std::uint64_t bytes =
        ::stat(job_->printed_path.c_str(), &printed) == 0 ? printed.st_size : 0;
    const bool moved = steps != steps_ || rendering != rendering_ || bytes != bytes_;
    steps_ = steps;
    rendering_ = rendering;
    bytes_ = bytes;
    if (moved && progress_) progress_(bytes);
    return moved;
  }

 private:
  std::shared_ptr<PdfExportJob> job_;
  PdfExportProgress progress_;
  std::uint64_t steps_ = 0;
  std::uint64_t rendering_ = 0;
  std::uint64_t bytes_ = 0;
};

// The sending side of an export's result, owned by the callback the shell
// holds. Delivering cleans up in a fixed order: the temporary page goes
// first, then the result is handed over, then the window is closed. A
// result the command no longer waits for is dropped together with its PDF
// file. A sender destroyed without delivering tells the waiter that no
// result will come.
class ResultSender {
 public:
  explicit ResultSender(std::shared_ptr<PdfExportJob> job) : job_(std::move(job)) {}
  ~ResultSender() {
    if (!delivered_.exchange(true)) job_->slot.abandon();
  }
  ResultSender(const ResultSender&) = delete;
  ResultSender& operator=(const ResultSender&) = delete;

  void deliver(Status outcome) {
    if (delivered_.exchange(true)) return;
    remove_quietly(job_->temp_page_path);
    if (!job_->slot.finish(std::move(outcome))) remove_quietly(job_->printed_path);
    job_->shell.close_window(job_->window_label);
  }

 private:
  std::shared_ptr<PdfExportJob> job_;
  std::atomic<bool> delivered_{false};
};

// Waits for the job's result on the blocking pool and returns it; "PDF
// export timed out" when the time limit passed without progress, or none
// will come.
Status wait_for_result(Runtime& runtime, const std::shared_ptr<PdfExportJob>& job,
                       PdfExportProgress progress) {
  const std::chrono::milliseconds limit = pdf_export_time_limit();
  auto waited = std::make_shared<std::promise<std::optional<Status>>>();
  std::future<std::optional<Status>> outcome = waited->get_future();
  runtime.spawn_blocking([job, waited, limit, progress = std::move(progress)] {
    ProgressProbe probe(job, progress);
    waited->set_value(job->slot.wait_while_progressing(
        limit, std::min(limit, kPdfExportProgressPoll), [&probe] { return probe(); }));
  });
  try {
    std::optional<Status> result = outcome.get();
    if (!result) return make_error(kTimedOut);
    return std::move(*result);
  } catch (const std::exception& e) {
    // The wait never ran to its end; no later result may count either.
    job->slot.abandon();
    return make_error(std::string("PDF export wait failed: ") + e.what());
  }
}

// Moves the PDF printed to `printed` over `destination`: its sheets filled
// with `sheet` when the page asked for a colour other than white, then
// flushed to disk, so the destination holds either its old contents or the
// whole new file. An existing destination keeps its permission bits. An
// empty or missing print counts as no PDF. On failure `printed` is deleted
// and the destination is untouched.
Status put_in_place(const std::string& printed, const std::string& destination,
                    std::optional<SheetColour> sheet) {
  auto fail = [&](std::string text) -> Status {
    remove_quietly(printed);
    return make_error(std::move(text));
  };
  UniqueFd fd(::open(printed.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  if (!fd.valid()) return fail(errno == ENOENT ? kNoPdf : last_os_error_text());
  struct stat printed_stat;
  if (::fstat(fd.get(), &printed_stat) != 0) return fail(last_os_error_text());
  if (!S_ISREG(printed_stat.st_mode) || printed_stat.st_size == 0) return fail(kNoPdf);
  // White paper needs no paint.
  if (sheet && *sheet != SheetColour{255, 255, 255}) {
    fd.reset();
    if (Status painted = paint_sheet_background(printed, *sheet); !painted)
      return fail(painted.error());
    fd = UniqueFd(::open(printed.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd.valid()) return fail(last_os_error_text());
  }

  struct stat existing;
  if (::stat(destination.c_str(), &existing) == 0 && S_ISREG(existing.st_mode) &&
      ::fchmod(fd.get(), existing.st_mode & 07777) != 0) {
    return fail(last_os_error_text());
  }
  if (::fsync(fd.get()) != 0) return fail(last_os_error_text());
  fd.reset();
  if (::rename(printed.c_str(), destination.c_str()) != 0) return fail(last_os_error_text());
  return sync_folder(path_parent(destination).value_or(""));
}

}  // namespace

std::chrono::milliseconds pdf_export_time_limit() {
  return std::chrono::milliseconds(time_limit_ms.load());
}

void set_pdf_export_time_limit(std::chrono::milliseconds limit) {
  time_limit_ms.store(limit.count());
}

std::string pdf_export_window_label(std::uint64_t n) { return "pdf-export-" + std::to_string(n); }

std::string pdf_export_page_name(std::uint64_t n) {
  return "vorlane-pdf-" + std::to_string(n) + ".html";
}

Status write_private_file(const std::string& path, std::string_view bytes) {
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) return make_error(last_os_error_text());
  UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!fd.valid()) return make_error(last_os_error_text());
  Status written = write_all(fd.get(), bytes);
  if (written && ::close(fd.release()) != 0) written = make_error(last_os_error_text());
  if (!written) remove_quietly(path);
  return written;
}

std::optional<std::string> file_url_of(const std::string& path) {
  std::unique_ptr<gchar, decltype(&g_free)> url(g_filename_to_uri(path.c_str(), nullptr, nullptr),
                                                &g_free);
  if (!url) return std::nullopt;
  return std::string(url.get());
}

Status export_pdf_file(ShellHost& shell, Runtime& runtime, const std::string& page_folder,
                       const std::string& destination, std::string html,
                       PdfExportProgress progress) {
  const std::uint64_t n = take_next(pdf_export_counter());
  auto job = std::make_shared<PdfExportJob>(shell, pdf_export_window_label(n),
                                            join_path(page_folder, pdf_export_page_name(n)));

  // The PDF is printed beside the destination, where the rename that puts
  // it in place cannot cross file systems.
  Result<TemporaryFile> printed = temporary_file_path(destination);
  if (!printed) return std::move(printed).take_error();
  printed->fd.reset();
  job->printed_path = printed->path;

  if (Status written = write_private_file(job->temp_page_path, html); !written) {
    remove_quietly(job->printed_path);
    return written;
  }
  std::string().swap(html);

  std::optional<std::string> page_url = file_url_of(job->temp_page_path);
  std::error_code error;
  const std::filesystem::path printed_absolute =
      std::filesystem::absolute(job->printed_path, error);
  if (!page_url || error) {
    remove_quietly(job->temp_page_path);
    remove_quietly(job->printed_path);
    return make_error(kNoUrl);
  }

  auto sender = std::make_shared<ResultSender>(job);
  std::weak_ptr<PdfExportJob> weak_job = job;
  PdfExportRequest request;
  request.window_label = job->window_label;
  request.page_url = *page_url;
  request.output_path = printed_absolute.string();
  request.progressed = [weak_job] {
    if (auto alive = weak_job.lock()) ++alive->steps;
  };
  request.renderers = [weak_job](std::vector<ProcessStamp> renderers) {
    if (auto alive = weak_job.lock()) alive->set_renderers(std::move(renderers));
  };
  request.sheet_background = [weak_job](std::string colour) {
    if (auto alive = weak_job.lock()) alive->set_sheet_background(sheet_colour_from_css(colour));
  };
  shell.start_pdf_export(std::move(request),
                         [sender](Status outcome) { sender->deliver(std::move(outcome)); });
  sender.reset();

  Status result = wait_for_result(runtime, job, std::move(progress));
  if (!result) {
    shell.close_window(job->window_label);
    remove_quietly(job->temp_page_path);
    remove_quietly(job->printed_path);
    return result;
  }
  return put_in_place(job->printed_path, destination, job->sheet_background());
}

}  // namespace vorlane
