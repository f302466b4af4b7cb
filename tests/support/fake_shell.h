// A stand-in for the native shell: records what the commands send, runs
// "main thread" work at once, and lets tests call commands the way the page
// does and wait for the one reply.
#pragma once

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/dispatcher.h"

namespace vorlane::testing {

struct EmittedEvent {
  std::string event;
  Json payload;
};

struct ChannelMessage {
  Channel channel;
  Json message;
};

class FakeShell : public ShellHost {
 public:
  void emit(const std::string& event, const Json& payload) override;
  void send_channel(const Channel& channel, const Json& message) override;
  void run_on_main(std::function<void()> task) override;
  void raise_main_window() override;
  // Closes a window as the shell does: a viewer's stored data goes with it.
  void close_window(const std::string& label) override;
  // Records the request and answers success, or the set failure text.
  void open_viewer_window(const ViewerWindowRequest& request,
                          std::function<bool(Status)> done) override;

  std::vector<EmittedEvent> events() const;
  std::vector<ChannelMessage> channel_messages() const;
  int raise_count() const;
  std::vector<std::string> closed_windows() const;
  std::vector<ViewerWindowRequest> opened_viewers() const;
  // While set, every viewer build fails with this text; nullopt: builds
  // succeed again.
  void fail_viewer_builds(std::optional<std::string> error);
  // Waits until at least `count` events were emitted; false on time-out.
  bool wait_for_events(std::size_t count, std::chrono::milliseconds timeout);
  void clear();

 private:
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<EmittedEvent> events_;
  std::vector<ChannelMessage> channel_messages_;
  std::vector<std::string> closed_windows_;
  std::vector<ViewerWindowRequest> opened_viewers_;
  std::optional<std::string> viewer_build_error_;
  int raise_count_ = 0;
};

// A temporary folder removed with the object.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // path()/name as a string.
  std::string file(const std::string& name) const;

 private:
  std::filesystem::path path_;
};

// A dispatcher with its own state, fake shell and runtime, configuration
// and temporary folders under one TempDir.
class CommandHarness {
 public:
  CommandHarness();

  // Calls `name` with `arguments` (a JSON text, or an already parsed value)
  // from `window_label` and waits for the reply. A name the program does not
  // handle answers the shell's "Command NAME not found".
  Reply call(const std::string& name, const Json& arguments,
             const std::string& window_label = "main");
  Reply call_text(const std::string& name, const std::string& arguments_json,
                  const std::string& window_label = "main");
  // A call that carried raw bytes instead of a JSON object.
  Reply call_bytes(const std::string& name);

  AppState& state() { return state_; }
  FakeShell& shell() { return shell_; }
  const AppPaths& paths() const { return dispatcher_.paths(); }
  const TempDir& temp() const { return temp_; }
  Dispatcher& dispatcher() { return dispatcher_; }

 private:
  Reply call_with(const std::string& name, std::optional<Json> arguments,
                  const std::string& window_label);

  TempDir temp_;
  AppState state_;
  FakeShell shell_;
  Runtime runtime_;
  Dispatcher dispatcher_;
};

}  // namespace vorlane::testing
