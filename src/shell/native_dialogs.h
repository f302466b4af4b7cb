// The desktop's file and message dialogs, shown modal to a window and
// answered asynchronously.
#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/json.h"
#include "base/result.h"

namespace vorlane::shell {

struct FileFilter {
  std::string name;
  // Extensions without the dot ("md"); "*" matches every file.
  std::vector<std::string> extensions;
};

struct FileDialogOptions {
  std::optional<std::string> title;
  std::optional<std::string> default_path;
  std::vector<FileFilter> filters;
  bool multiple = false;
  bool directory = false;
};

struct MessageDialogOptions {
  std::string message;
  std::optional<std::string> title;
  // "info" (default), "warning" or "error".
  std::optional<std::string> kind;
  std::optional<std::string> ok_label;
};

using DialogDone = std::function<void(Result<Json>)>;

// An open dialog: answers the chosen path, a list of paths with `multiple`,
// or null when cancelled. `parent` may be null.
void show_open_dialog(GtkWindow* parent, const FileDialogOptions& options, DialogDone done);

// A save dialog with overwrite confirmation: the chosen path or null.
void show_save_dialog(GtkWindow* parent, const FileDialogOptions& options, DialogDone done);

// A message dialog with one button: answers null when it is dismissed.
void show_message_dialog(GtkWindow* parent, const MessageDialogOptions& options, DialogDone done);

}  // namespace vorlane::shell
