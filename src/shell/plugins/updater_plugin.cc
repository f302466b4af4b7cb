// plugin:updater — checking the update endpoint and installing a signed
// update (src/update/ does the work; this module runs it off the main
// thread and reports to the page).
//
// `check` ({timeout} in milliseconds, optional) answers null or {version,
// currentVersion, notes, date} and keeps the offer as the pending update;
// `download_and_install` ({onEvent}: a channel) installs the pending
// update, sending {"event":"Started","data":{"contentLength"}},
// {"event":"Progress","data":{"chunkLength"}} (at most one per 50 ms) and
// {"event":"Finished"} on the channel, and answers null once the new
// executable is in place. `download` and `install` as separate steps are
// not offered (they answer why): the package is only ever put in place
// right after its checks.
//
// `schedule_checks` ({firstDelay, interval, timeout} in milliseconds;
// firstDelay null for none, interval null or under a second for none)
// runs the automatic checks here, replacing the schedule set before, and
// answers null at once. An automatic check says nothing unless it finds
// an update: it then keeps the offer as the pending update and sends the
// "update-available" event with the same object `check` answers (also
// when an offer was already pending, without asking the server again).
// It does nothing while an update installs or while another automatic
// check runs, and makes no request where this installation cannot update
// itself. Its failure is written to stderr. Run here, an idle window's
// automatic check touches the page only when there is something to show:
// a page call and its reply wake the script engines of both processes
// (each makes a script machine for the values it passes, and frees it
// again ten seconds after the last), which cost an idle window more than
// the check itself.
#include <glib.h>

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <optional>

#include "config/app_config.h"
#include "shell/plugins/plugin.h"
#include "shell/shell.h"
#include "update/http_fetch.h"
#include "update/install_support.h"
#include "update/installer.h"
#include "update/manifest.h"
#include "update/minisign.h"

namespace vorlane::shell {
namespace {

// The largest manifest read; a real one is a few hundred bytes.
constexpr std::size_t kMaxManifestBytes = 1 << 20;

struct UpdaterState {
  std::mutex mutex;
  std::optional<update::UpdateOffer> pending;
  bool installing = false;
  // True while an automatic check waits for the server.
  bool checking_automatically = false;
};

// The automatic checks' timers (GLib source ids, 0 for none); main thread only.
struct CheckSchedule {
  guint first = 0;
  guint every = 0;
  std::optional<std::chrono::milliseconds> timeout;
};

CheckSchedule& check_schedule() {
  static CheckSchedule schedule;
  return schedule;
}

UpdaterState& updater_state() {
  static UpdaterState state;
  return state;
}

std::string endpoint_of(const Shell& shell) {
  return shell.options().update_endpoint.value_or(std::string(config::kUpdateEndpoint));
}

std::string public_key_of(const Shell& shell) {
  return shell.options().update_public_key.value_or(std::string(config::kUpdatePublicKey));
}

std::string ca_file_of(const Shell& shell) {
  return shell.options().update_ca_file.value_or(std::string());
}

// The offer as `check` answers it and the event carries it.
Json offer_json(const update::UpdateOffer& offer) {
  return Json{{"version", offer.version},
              {"currentVersion", std::string(config::kVersion)},
              {"notes", offer.notes},
              {"date", offer.pub_date}};
}

// The milliseconds of the optional argument `name`, at most a day; none
// when it is absent, null or under `least`.
std::optional<std::chrono::milliseconds> optional_milliseconds(const PluginCall& call,
                                                               const char* name, double least) {
  const Json* value = call.args.find(name);
  if (value == nullptr || value->is_null()) return std::nullopt;
  const double milliseconds = std::min(call.args.decode(name, decode_f64), 86'400'000.0);
  if (!(milliseconds >= least)) return std::nullopt;
  return std::chrono::milliseconds(static_cast<long long>(milliseconds));
}

// Asks the server (blocking): null when nothing newer is offered, else the
// offer's object; either way the pending update follows what it said.
Result<Json> ask_server(const std::string& endpoint, const update::HttpOptions& http) {
  auto manifest = update::fetch_text(endpoint, http, kMaxManifestBytes);
  if (!manifest) return make_error(manifest.error());
  auto offer = update::parse_manifest(*manifest, config::kVersion, update::current_platform());
  if (!offer) return make_error(offer.error());
  std::lock_guard lock(updater_state().mutex);
  if (!offer->has_value()) {
    // The server no longer offers what an earlier check found.
    if (!updater_state().installing) updater_state().pending.reset();
    return Json(nullptr);
  }
  updater_state().pending = **offer;
  return offer_json(**offer);
}

update::HttpOptions http_options(const Shell& shell,
                                 std::optional<std::chrono::milliseconds> timeout) {
  update::HttpOptions http;
  http.ca_file = ca_file_of(shell);
  // Without a time-out given, the request has no limit of its own.
  if (timeout) http.timeout = *timeout;
  return http;
}

void check(PluginCall& call) {
  // A value that is not positive means no limit.
  const update::HttpOptions http =
      http_options(call.shell, optional_milliseconds(call, "timeout", 1));
  call.shell.runtime().spawn_blocking(
      [reply = call.reply, http, endpoint = endpoint_of(call.shell)]() {
        reply->answer(ask_server(endpoint, http));
      });
}

// One automatic check (main thread; see the top of this file).
void check_automatically(Shell& shell) {
  if (!update::can_update_in_place(shell.paths().executable)) return;
  ShellHost& host = shell.host();
  std::optional<Json> still_pending;
  {
    std::lock_guard lock(updater_state().mutex);
    UpdaterState& state = updater_state();
    if (state.installing || state.checking_automatically) return;
    if (state.pending)
      still_pending = offer_json(*state.pending);
    else
      state.checking_automatically = true;
  }
  if (still_pending) {
    host.emit("update-available", *still_pending);
    return;
  }
  shell.runtime().spawn_blocking([&host, http = http_options(shell, check_schedule().timeout),
                                  endpoint = endpoint_of(shell)]() {
    const Result<Json> found = ask_server(endpoint, http);
    {
      std::lock_guard lock(updater_state().mutex);
      updater_state().checking_automatically = false;
    }
    if (!found)
      std::fprintf(stderr, "Automatic update check failed: %s\n", found.error().c_str());
    else if (!found->is_null())
      host.emit("update-available", *found);
  });
}

gboolean on_first_check(gpointer data) {
  check_schedule().first = 0;
  check_automatically(*static_cast<Shell*>(data));
  return G_SOURCE_REMOVE;
}

gboolean on_periodic_check(gpointer data) {
  check_automatically(*static_cast<Shell*>(data));
  return G_SOURCE_CONTINUE;
}

void schedule_checks(PluginCall& call) {
  const auto first = optional_milliseconds(call, "firstDelay", 0);
  const auto every = optional_milliseconds(call, "interval", 1000);
  const auto timeout = optional_milliseconds(call, "timeout", 1);
  CheckSchedule& schedule = check_schedule();
  if (schedule.first != 0) g_source_remove(schedule.first);
  if (schedule.every != 0) g_source_remove(schedule.every);
  schedule = CheckSchedule{};
  schedule.timeout = timeout;
  // The shell lives as long as the main loop that runs these timers.
  Shell* shell = &call.shell;
  if (first)
    schedule.first = g_timeout_add(static_cast<guint>(first->count()), &on_first_check, shell);
  if (every)
    schedule.every = g_timeout_add(static_cast<guint>(every->count()), &on_periodic_check, shell);
  call.reply->answer(Json(nullptr));
}

void download_and_install(PluginCall& call) {
  const Channel channel = call.args.channel("onEvent");
  auto key = update::parse_public_key(public_key_of(call.shell));
  if (!key) {
    call.reply->answer(make_error(key.error()));
    return;
  }
  const std::string executable = call.shell.paths().executable;
  if (!update::can_update_in_place(executable)) {
    call.reply->answer(make_error(
        "this installation cannot update itself: the program file is not the user's own in a "
        "folder the user may write"));
    return;
  }
  std::optional<update::UpdateOffer> offer;
  {
    std::lock_guard lock(updater_state().mutex);
    if (updater_state().installing) {
      call.reply->answer(make_error("an update is already being installed"));
      return;
    }
    offer = updater_state().pending;
    if (!offer) {
      call.reply->answer(make_error("no update has been found to install; check for updates"));
      return;
    }
    updater_state().installing = true;
  }
  update::InstallTarget target{executable, *key, std::string(update::current_platform()), {}};
  target.http.ca_file = ca_file_of(call.shell);
  ShellHost& host = call.shell.host();
  call.shell.runtime().spawn_blocking([reply = call.reply, channel, target, offer = *offer,
                                       &host]() {
    update::InstallEvents events;
    events.started = [&](std::optional<std::uint64_t> length) {
      host.send_channel(
          channel, Json{{"event", "Started"},
                        {"data", {{"contentLength", length ? Json(*length) : Json(nullptr)}}}});
    };
    events.progress = [&](std::uint64_t length) {
      host.send_channel(channel, Json{{"event", "Progress"}, {"data", {{"chunkLength", length}}}});
    };
    events.finished = [&] { host.send_channel(channel, Json{{"event", "Finished"}}); };
    const Status installed = update::download_and_install(offer, target, events);
    {
      std::lock_guard lock(updater_state().mutex);
      updater_state().installing = false;
      if (installed) updater_state().pending.reset();
    }
    if (installed)
      reply->answer(Json(nullptr));
    else
      reply->answer(make_error(installed.error()));
  });
}

}  // namespace

Plugin updater_plugin() {
  return Plugin{"updater",
                "updater",
                {{"check", &check},
                 {"download_and_install", &download_and_install},
                 {"schedule_checks", &schedule_checks}},
                "the updater downloads and installs in one step (download_and_install), so a "
                "package is only put in place right after its checks",
                nullptr};
}

}  // namespace vorlane::shell
