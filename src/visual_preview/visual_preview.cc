#include "visual_preview/visual_preview.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace vorlane {
namespace {

// How long a request waits for the main thread to build its window. A
// build takes milliseconds; the limit only keeps a worker from waiting for
// ever on a main loop that has already ended.
constexpr std::chrono::seconds kBuildWaitLimit{30};

// The one-shot hand-over of the build's outcome from the main thread to
// the waiting worker. A sender dropped without an outcome counts as a
// failed build.
class BuildOutcome {
 public:
  // True when the waiter still takes the outcome.
  bool deliver(Status outcome) {
    {
      std::lock_guard lock(mutex_);
      if (!open_) return false;
      open_ = false;
      outcome_ = std::move(outcome);
    }
    arrived_.notify_all();
    return true;
  }

  Status wait() {
    std::unique_lock lock(mutex_);
    arrived_.wait_for(lock, kBuildWaitLimit, [&] { return !open_; });
    open_ = false;
    if (!outcome_) return make_error("the viewer window was not built in time");
    return std::move(*outcome_);
  }

 private:
  std::mutex mutex_;
  std::condition_variable arrived_;
  bool open_ = true;
  std::optional<Status> outcome_;
};

// Delivers a failure when the shell lets go of the callback without
// calling it.
struct OutcomeSender {
  explicit OutcomeSender(std::shared_ptr<BuildOutcome> outcome) : outcome(std::move(outcome)) {}
  ~OutcomeSender() {
    if (!sent) outcome->deliver(make_error("the viewer window could not be built"));
  }
  OutcomeSender(const OutcomeSender&) = delete;
  OutcomeSender& operator=(const OutcomeSender&) = delete;

  bool send(Status status) {
    sent = true;
    return outcome->deliver(std::move(status));
  }

  std::shared_ptr<BuildOutcome> outcome;
  bool sent = false;
};

void store(const std::string& label, const PreviewData& data) {
  auto& table = preview_store();
  std::lock_guard lock(table.mutex);
  table.value.insert_or_assign(label, data);
}

}  // namespace

std::string viewer_window_title(std::string_view locale) {
  return locale == "en" ? "Vorlane \u2014 Diagram and formula preview"
                        : "\u6c83\u5c9a \u2014 \u56fe\u8868\u4e0e\u516c\u5f0f\u9884\u89c8";
}

bool viewer_window_dark(std::string_view theme) { return theme == "dark"; }

Status open_visual_preview_window(ShellHost& shell, std::string_view caller_label,
                                  const PreviewData& data) {
  if (caller_label != "main" || (data.kind != "math" && data.kind != "mermaid"))
    return make_error(std::string(kInvalidPreviewRequest));

  const std::uint64_t number = preview_window_counter().fetch_add(1);
  ViewerWindowRequest request;
  request.label = std::string(kViewerLabelPrefix) + std::to_string(number);
  request.title = viewer_window_title(data.locale);
  request.dark = viewer_window_dark(data.theme);

  // Stored before the window exists: its page can only ask once it has
  // loaded, and then always finds its entry.
  store(request.label, data);

  auto outcome = std::make_shared<BuildOutcome>();
  auto sender = std::make_shared<OutcomeSender>(outcome);
  shell.open_viewer_window(request,
                           [sender](Status built) { return sender->send(std::move(built)); });
  sender.reset();
  Status built = outcome->wait();
  if (!built) remove_preview_on_destroy(request.label);
  return built;
}

Result<PreviewData> stored_visual_preview(const std::string& label) {
  auto& table = preview_store();
  std::lock_guard lock(table.mutex);
  const auto found = table.value.find(label);
  if (found == table.value.end()) return make_error(std::string(kPreviewUnavailable));
  return found->second;
}

void remove_preview_on_destroy(const std::string& label) {
  // The strings leave the lock's scope before they are freed.
  std::optional<PreviewData> dropped;
  auto& table = preview_store();
  std::lock_guard lock(table.mutex);
  const auto found = table.value.find(label);
  if (found == table.value.end()) return;
  dropped = std::move(found->second);
  table.value.erase(found);
}

Json preview_data_json(const PreviewData& data) {
  Json reply = Json::object();
  reply["kind"] = data.kind;
  reply["source"] = data.source;
  reply["locale"] = data.locale;
  reply["theme"] = data.theme;
  return reply;
}

}  // namespace vorlane
