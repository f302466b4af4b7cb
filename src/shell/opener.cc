#include "shell/opener.h"

#include <gio/gio.h>
#include <sys/stat.h>

#include <cerrno>
#include <memory>

#include "base/os_error.h"
#include "shell/gobject_ptr.h"

namespace vorlane::shell {
namespace {

using Done = std::function<void(Status)>;

void launch_uri(const std::string& uri, Done done) {
  auto* holder = new Done(std::move(done));
  g_app_info_launch_default_for_uri_async(
      uri.c_str(), nullptr, nullptr,
      [](GObject*, GAsyncResult* result, gpointer data) {
        std::unique_ptr<Done> done(static_cast<Done*>(data));
        GErrorPtr error;
        if (g_app_info_launch_default_for_uri_finish(result, error.out()))
          (*done)(ok_status());
        else
          (*done)(make_error(error ? error->message : "no application can open this address"));
      },
      holder);
}

struct RevealJob {
  std::vector<std::string> paths;
  Done done;
};

// The folder that holds `path`, as a file:// URI.
std::string parent_folder_uri(const std::string& path) {
  GObjectPtr<GFile> file = GObjectPtr<GFile>::adopt(g_file_new_for_path(path.c_str()));
  GObjectPtr<GFile> parent = GObjectPtr<GFile>::adopt(g_file_get_parent(file.get()));
  GChars uri(g_file_get_uri(parent ? parent.get() : file.get()));
  return uri.get();
}

}  // namespace

void open_url_with_desktop(const std::string& url, Done done) { launch_uri(url, std::move(done)); }

void reveal_in_file_manager(const std::vector<std::string>& paths, Done done) {
  if (paths.empty()) {
    done(make_error("no path to reveal"));
    return;
  }
  GVariantBuilder uris;
  g_variant_builder_init(&uris, G_VARIANT_TYPE("as"));
  for (const auto& path : paths) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
      done(make_error(last_os_error_text()));
      return;
    }
    GObjectPtr<GFile> file = GObjectPtr<GFile>::adopt(g_file_new_for_path(path.c_str()));
    GChars uri(g_file_get_uri(file.get()));
    g_variant_builder_add(&uris, "s", uri.get());
  }

  auto* job = new RevealJob{paths, std::move(done)};
  GErrorPtr error;
  GObjectPtr<GDBusConnection> bus =
      GObjectPtr<GDBusConnection>::adopt(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, error.out()));
  if (!bus) {
    g_variant_builder_clear(&uris);
    std::unique_ptr<RevealJob> owned(job);
    launch_uri(parent_folder_uri(owned->paths.front()), std::move(owned->done));
    return;
  }
  g_dbus_connection_call(
      bus.get(), "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
      "org.freedesktop.FileManager1", "ShowItems", g_variant_new("(ass)", &uris, ""), nullptr,
      G_DBUS_CALL_FLAGS_NONE, 5000, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        std::unique_ptr<RevealJob> job(static_cast<RevealJob*>(data));
        GErrorPtr call_error;
        GVariantPtr reply(
            g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, call_error.out()));
        if (reply) {
          job->done(ok_status());
          return;
        }
        // No file manager implements the interface: show the folder.
        launch_uri(parent_folder_uri(job->paths.front()), std::move(job->done));
      },
      job);
}

}  // namespace vorlane::shell
