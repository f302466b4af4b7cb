#include "shell/launch_options.h"

#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string_view>

namespace vorlane::shell {
namespace {

bool flag(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && std::string_view(value) == "1";
}

std::optional<std::string> non_empty(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return std::nullopt;
  return std::string(value);
}

// Field 22 of /proc/self/stat: start time in clock ticks after boot. The
// command name (field 2) may hold spaces, so fields are counted after its
// closing parenthesis.
std::optional<double> start_time_seconds() {
  std::ifstream in("/proc/self/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto close = stat.rfind(')');
  if (close == std::string::npos) return std::nullopt;
  std::istringstream fields(stat.substr(close + 2));
  std::string field;
  // Fields 3..21 precede the start time.
  for (int i = 3; i <= 21; ++i)
    if (!(fields >> field)) return std::nullopt;
  unsigned long long ticks = 0;
  if (!(fields >> ticks)) return std::nullopt;
  long per_second = sysconf(_SC_CLK_TCK);
  if (per_second <= 0) return std::nullopt;
  return static_cast<double>(ticks) / static_cast<double>(per_second);
}

}  // namespace

LaunchOptions read_launch_options() {
  LaunchOptions options;
  options.automation = flag("VORLANE_AUTOMATION");
  if (options.automation) {
    const char* queue = std::getenv("VORLANE_DIALOG_QUEUE");
    if (queue != nullptr && *queue != '\0') options.dialog_queue = queue;
    const char* opener_log = std::getenv("VORLANE_OPENER_LOG");
    if (opener_log != nullptr && *opener_log != '\0') options.opener_log = opener_log;
    options.bridge_message_limit =
        bridge_message_limit(std::getenv("VORLANE_BRIDGE_MESSAGE_LIMIT"));
    options.bridge_piece_length = bridge_piece_length(std::getenv("VORLANE_BRIDGE_PIECE_LENGTH"));
    options.update_endpoint = non_empty("VORLANE_UPDATE_ENDPOINT");
    options.update_public_key = non_empty("VORLANE_UPDATE_PUBKEY");
    options.update_ca_file = non_empty("VORLANE_UPDATE_CA_FILE");
    options.inspector = flag("VORLANE_INSPECTOR");
  }
  options.startup_probe = flag("VORLANE_STARTUP_PROBE");
  options.startup_probe_exit = options.startup_probe && flag("VORLANE_STARTUP_PROBE_EXIT");
  if (options.startup_probe && flag("VORLANE_STARTUP_PROBE_HOLD"))
    options.startup_probe_hold_ms = 3000;
  return options;
}

double milliseconds_since_process_start() {
  static const std::optional<double> start = start_time_seconds();
  timespec now{};
  clock_gettime(CLOCK_BOOTTIME, &now);
  const double now_seconds = static_cast<double>(now.tv_sec) + now.tv_nsec / 1e9;
  if (!start) return 0;
  return (now_seconds - *start) * 1000.0;
}

}  // namespace vorlane::shell
