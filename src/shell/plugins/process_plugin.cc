// plugin:process — `restart`: starts the program again in this process,
// used once an update is in place.
//
// The single-instance name on the session bus is released first, so the
// new program claims it instead of handing its launch to this one. Then
// the path read at start-up is executed with the original arguments: not
// /proc/self/exe, which after the update's rename names the old, deleted
// file. A successful restart never answers; a failed one answers the
// operating system's text.
#include <gio/gio.h>
#include <unistd.h>

#include <mutex>
#include <string_view>

#include "base/os_error.h"
#include "shell/plugins/plugin.h"
#include "shell/shell.h"

namespace vorlane::shell {
namespace {

struct LaunchArguments {
  std::mutex mutex;
  std::vector<std::string> arguments;
};

LaunchArguments& launch_arguments() {
  static LaunchArguments stored;
  return stored;
}

// Calls the bus daemon's `method` ("ReleaseName" or "RequestName") for the
// application's well-known name. Without a bus (or a name) there is
// nothing to do; the bus's answer is not needed.
void call_bus_name_method(Shell& shell, const char* method) {
  GApplication* application = G_APPLICATION(shell.application());
  if (application == nullptr) return;
  GDBusConnection* connection = g_application_get_dbus_connection(application);
  const char* name = g_application_get_application_id(application);
  if (connection == nullptr || name == nullptr) return;
  GVariant* parameters = std::string_view(method) == "RequestName" ? g_variant_new("(su)", name, 0u)
                                                                   : g_variant_new("(s)", name);
  GVariant* result = g_dbus_connection_call_sync(
      connection, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", method,
      parameters, G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
  if (result != nullptr) g_variant_unref(result);
  g_dbus_connection_flush_sync(connection, nullptr, nullptr);
}

void restart(PluginCall& call) {
  const std::string executable = call.shell.paths().executable;
  if (executable.empty()) {
    call.reply->answer(make_error("the program's own path is not known"));
    return;
  }
  std::vector<std::string> arguments;
  {
    std::lock_guard lock(launch_arguments().mutex);
    arguments = launch_arguments().arguments;
  }
  if (arguments.empty()) arguments.push_back(executable);
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);

  call_bus_name_method(call.shell, "ReleaseName");
  ::execv(executable.c_str(), argv.data());
  const std::string error = last_os_error_text();
  // Still running: take the name back, so a later launch hands over to
  // this instance instead of starting a second one.
  call_bus_name_method(call.shell, "RequestName");
  call.reply->answer(make_error("the program could not be started again: " + error));
}

}  // namespace

void remember_launch_arguments(std::vector<std::string> arguments) {
  std::lock_guard lock(launch_arguments().mutex);
  launch_arguments().arguments = std::move(arguments);
}

Plugin process_plugin() {
  return Plugin{"process", "process", {{"restart", &restart}}, "", nullptr};
}

}  // namespace vorlane::shell
