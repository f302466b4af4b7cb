#include "support/fake_shell.h"

#include <fstream>
#include <future>
#include <random>
#include <stdexcept>

#include "visual_preview/visual_preview.h"

namespace vorlane::testing {

void FakeShell::emit(const std::string& event, const Json& payload) {
  {
    std::lock_guard lock(mutex_);
    events_.push_back({event, payload});
  }
  changed_.notify_all();
}

void FakeShell::send_channel(const Channel& channel, const Json& message) {
  std::lock_guard lock(mutex_);
  channel_messages_.push_back({channel, message});
}

void FakeShell::run_on_main(std::function<void()> task) { task(); }

void FakeShell::raise_main_window() {
  std::lock_guard lock(mutex_);
  ++raise_count_;
}

void FakeShell::close_window(const std::string& label) {
  {
    std::lock_guard lock(mutex_);
    closed_windows_.push_back(label);
  }
  remove_preview_on_destroy(label);
}

void FakeShell::open_viewer_window(const ViewerWindowRequest& request,
                                   std::function<bool(Status)> done) {
  std::optional<std::string> error;
  {
    std::lock_guard lock(mutex_);
    error = viewer_build_error_;
    if (!error) opened_viewers_.push_back(request);
  }
  if (error)
    done(make_error(*error));
  else
    done(ok_status());
}

std::vector<ViewerWindowRequest> FakeShell::opened_viewers() const {
  std::lock_guard lock(mutex_);
  return opened_viewers_;
}

void FakeShell::fail_viewer_builds(std::optional<std::string> error) {
  std::lock_guard lock(mutex_);
  viewer_build_error_ = std::move(error);
}

std::vector<EmittedEvent> FakeShell::events() const {
  std::lock_guard lock(mutex_);
  return events_;
}

std::vector<ChannelMessage> FakeShell::channel_messages() const {
  std::lock_guard lock(mutex_);
  return channel_messages_;
}

int FakeShell::raise_count() const {
  std::lock_guard lock(mutex_);
  return raise_count_;
}

std::vector<std::string> FakeShell::closed_windows() const {
  std::lock_guard lock(mutex_);
  return closed_windows_;
}

bool FakeShell::wait_for_events(std::size_t count, std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, timeout, [&] { return events_.size() >= count; });
}

void FakeShell::clear() {
  std::lock_guard lock(mutex_);
  events_.clear();
  channel_messages_.clear();
  closed_windows_.clear();
  opened_viewers_.clear();
  raise_count_ = 0;
}

TempDir::TempDir() {
  std::random_device random;
  auto base = std::filesystem::temp_directory_path();
  for (int attempt = 0; attempt < 100; ++attempt) {
    auto candidate = base / ("vorlane-test-" + std::to_string(random()));
    if (std::filesystem::create_directory(candidate)) {
      path_ = candidate;
      return;
    }
  }
  throw std::runtime_error("cannot create a temporary folder");
}

TempDir::~TempDir() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::file(const std::string& name) const { return (path_ / name).string(); }

namespace {

AppPaths paths_under(const TempDir& temp) {
  std::filesystem::create_directories(temp.path() / "config");
  std::filesystem::create_directories(temp.path() / "tmp");
  // The program's own file, as the shell records it at start-up: the
  // user's, in a folder the user may write.
  std::filesystem::create_directories(temp.path() / "bin");
  const std::filesystem::path executable = temp.path() / "bin" / "vorlane";
  { std::ofstream(executable) << "#!/bin/sh\n"; }
  std::filesystem::permissions(executable, std::filesystem::perms(0755));
  return AppPaths{temp.file("config"), temp.file("tmp"), temp.file("state"), executable.string(),
                  ""};
}

}  // namespace

CommandHarness::CommandHarness() : dispatcher_(state_, shell_, runtime_, paths_under(temp_)) {}

Reply CommandHarness::call(const std::string& name, const Json& arguments,
                           const std::string& window_label) {
  return call_with(name, arguments, window_label);
}

Reply CommandHarness::call_text(const std::string& name, const std::string& arguments_json,
                                const std::string& window_label) {
  return call_with(name, Json::parse(arguments_json), window_label);
}

Reply CommandHarness::call_bytes(const std::string& name) {
  return call_with(name, std::nullopt, "main");
}

Reply CommandHarness::call_with(const std::string& name, std::optional<Json> arguments,
                                const std::string& window_label) {
  auto promise = std::make_shared<std::promise<Reply>>();
  auto answers = std::make_shared<std::atomic<int>>(0);
  auto future = promise->get_future();
  CommandCall call{name, std::move(arguments), window_label, [promise, answers](Reply reply) {
                     if (answers->fetch_add(1) == 0) {
                       promise->set_value(std::move(reply));
                     } else {
                       throw std::logic_error("command answered twice");
                     }
                   }};
  if (!dispatcher_.invoke(std::move(call))) return make_error(command_not_found(name));
  return future.get();
}

}  // namespace vorlane::testing
