// What the environment asks of this run of the program: the test and
// measurement hooks that exist only when their variables are set.
#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "shell/logic/bridge_limits.h"
#include "shell/logic/bridge_texts.h"

namespace vorlane::shell {

struct LaunchOptions {
  // VORLANE_AUTOMATION=1: WebKit automation (WebDriver) is allowed, and
  // native dialogs answer from the dialog queue instead of showing.
  bool automation = false;
  // VORLANE_DIALOG_QUEUE (automation only): the file of queued answers.
  std::optional<std::string> dialog_queue;
  // VORLANE_OPENER_LOG (automation only): the file that records, instead of
  // opening them, the addresses handed to the desktop's opener.
  std::optional<std::string> opener_log;
  // VORLANE_STARTUP_PROBE=1: print the time of each start-up step, up to
  // the App's first rendered frame.
  bool startup_probe = false;
  // VORLANE_STARTUP_PROBE_EXIT=1 (with the probe): quit after the App's first frame.
  bool startup_probe_exit = false;
  // VORLANE_STARTUP_PROBE_HOLD=1 (with the probe): the page holds its first
  // frame (the start-up shell) on screen this long, for a screenshot.
  unsigned startup_probe_hold_ms = 0;
  // The largest bridge message and reply, in characters: normally
  // kMaxBridgeMessageLength; VORLANE_BRIDGE_MESSAGE_LIMIT (automation only,
  // a smaller positive whole number) lowers it, so tests reach the limit
  // with megabytes instead of gigabytes.
  std::size_t bridge_message_limit = kMaxBridgeMessageLength;
  // How long one piece of a long string is between page and shell:
  // normally kBridgePieceLength; VORLANE_BRIDGE_PIECE_LENGTH (automation
  // only, a smaller whole number of at least 2) shortens it, so tests put
  // piece edges where they like with small texts.
  std::size_t bridge_piece_length = kBridgePieceLength;
  // Automation only: the updater's manifest address (VORLANE_UPDATE_ENDPOINT),
  // public key text (VORLANE_UPDATE_PUBKEY) and the only certificate
  // authorities it trusts (VORLANE_UPDATE_CA_FILE), in place of the fixed
  // configuration's, so tests serve signed updates from the loopback.
  std::optional<std::string> update_endpoint;
  std::optional<std::string> update_public_key;
  std::optional<std::string> update_ca_file;
  // VORLANE_INSPECTOR=1 (automation only): the page's developer extras are
  // on, so a benchmark can read its script heap through WebKit's remote
  // inspector (which WebKit serves only where WEBKIT_INSPECTOR_HTTP_SERVER
  // names a local address and port).
  bool inspector = false;
};

// Reads the variables above; a variable counts only when its value is
// exactly "1".
LaunchOptions read_launch_options();

// Milliseconds since this process was started by exec, from the kernel's
// record of the start time (CLOCK_BOOTTIME based, clock-tick resolution).
double milliseconds_since_process_start();

}  // namespace vorlane::shell
