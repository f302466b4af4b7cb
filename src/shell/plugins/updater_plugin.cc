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
#include <algorithm>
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
};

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

void check(PluginCall& call) {
  update::HttpOptions http;
  http.ca_file = ca_file_of(call.shell);
  if (const Json* timeout = call.args.find("timeout"); timeout != nullptr && !timeout->is_null()) {
    // Anything up to a day; a value that is not positive means no limit.
    const double milliseconds = std::min(call.args.decode("timeout", decode_f64), 86'400'000.0);
    if (milliseconds >= 1)
      http.timeout = std::chrono::milliseconds(static_cast<long long>(milliseconds));
  }
  call.shell.runtime().spawn_blocking([reply = call.reply, http,
                                       endpoint = endpoint_of(call.shell)]() {
    auto manifest = update::fetch_text(endpoint, http, kMaxManifestBytes);
    if (!manifest) {
      reply->answer(make_error(manifest.error()));
      return;
    }
    auto offer = update::parse_manifest(*manifest, config::kVersion, update::current_platform());
    if (!offer) {
      reply->answer(make_error(offer.error()));
      return;
    }
    if (!offer->has_value()) {
      // The server no longer offers what an earlier check found.
      {
        std::lock_guard lock(updater_state().mutex);
        if (!updater_state().installing) updater_state().pending.reset();
      }
      reply->answer(Json(nullptr));
      return;
    }
    const update::UpdateOffer& found = **offer;
    Json answer{{"version", found.version},
                {"currentVersion", std::string(config::kVersion)},
                {"notes", found.notes},
                {"date", found.pub_date}};
    {
      std::lock_guard lock(updater_state().mutex);
      updater_state().pending = found;
    }
    reply->answer(answer);
  });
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
                {{"check", &check}, {"download_and_install", &download_and_install}},
                "the updater downloads and installs in one step (download_and_install), so a "
                "package is only put in place right after its checks",
                nullptr};
}

}  // namespace vorlane::shell
