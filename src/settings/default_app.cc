#include "settings/default_app.h"

#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <memory>

#include "base/atomic_write.h"
#include "base/os_error.h"
#include "base/path_parts.h"

namespace vorlane::settings {
namespace {

struct ObjectUnref {
  void operator()(gpointer object) const { g_object_unref(object); }
};
struct ErrorFree {
  void operator()(GError* error) const { g_error_free(error); }
};

}  // namespace

std::string desktop_exec_argument(const std::string& path) {
  std::string quoted = "\"";
  for (char c : path) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
    quoted += c;
  }
  quoted += '"';
  std::string value;
  for (char c : quoted) {
    if (c == '\\') {
      value += "\\\\";
    } else if (c == '%') {
      value += "%%";
    } else {
      value += c;
    }
  }
  return value;
}

namespace {

Result<std::string> running_executable() {
  std::string path(4096, '\0');
  ssize_t length = ::readlink("/proc/self/exe", path.data(), path.size());
  if (length < 0) return make_error(last_os_error_text());
  path.resize(static_cast<std::size_t>(length));
  // A line break would end the Exec line early and change its meaning.
  if (path.find_first_of("\n\r") != std::string::npos)
    return make_error("the program's path contains a line break");
  return path;
}

}  // namespace

std::string desktop_entry_text(const std::string& executable) {
  return "[Desktop Entry]\n"
         "Type=Application\n"
         "Name=Vorlane\n"
         "GenericName=Markdown Editor\n"
         "Comment=Edit Markdown documents\n"
         "Exec=" +
         desktop_exec_argument(executable) +
         " %f\n"
         "Icon=com.vorlane.desktop\n"
         "Terminal=false\n"
         "StartupNotify=true\n"
         "Categories=Utility;TextEditor;\n"
         "MimeType=text/markdown;\n";
}

Result<std::string> configure_markdown_default_app() {
  const std::string folder = join_path(g_get_user_data_dir(), "applications");
  const std::string entry_path = join_path(folder, kDesktopEntryId);
  struct stat info {};
  if (::stat(entry_path.c_str(), &info) != 0) {
    auto executable = running_executable();
    if (!executable) return std::move(executable).take_error();
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) return make_error(os_error_text(error));
    if (auto written = write_file_atomically(entry_path, desktop_entry_text(*executable)); !written)
      return std::move(written).take_error();
  }
  // Looked up by id, as mimeapps.list names applications by their id. GIO
  // keeps a cache of the entries it has scanned and learns of a new file
  // from a folder monitor a little later, so a fresh entry may take a
  // moment to appear.
  std::unique_ptr<GDesktopAppInfo, ObjectUnref> app;
  for (int attempt = 0; attempt < 80 && !app; ++attempt) {
    if (attempt > 0) g_usleep(25'000);
    app.reset(g_desktop_app_info_new(kDesktopEntryId));
  }
  if (!app) return make_error("the desktop entry " + entry_path + " cannot be loaded");
  GError* raw_error = nullptr;
  if (!g_app_info_set_as_default_for_type(G_APP_INFO(app.get()), "text/markdown", &raw_error)) {
    std::unique_ptr<GError, ErrorFree> error(raw_error);
    return make_error(error->message);
  }
  return std::string("configured");
}

}  // namespace vorlane::settings
