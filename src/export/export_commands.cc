// The export module's commands: a page written piece by piece
// (open_export_file, append_export_file, finish_export_file) and export_pdf.
#include "base/private_folder.h"
#include "core/command_bodies.h"
#include "export/page_file.h"
#include "export/pdf_export.h"
#include "export/unfinished_exports.h"

namespace vorlane::commands {

Reply open_export_file(CommandContext& context, const Args& args) {
  return string_or_error(page_files().open(context.window_label, args.string("path"),
                                           unfinished_exports_folder(context.paths)));
}

Reply append_export_file(CommandContext&, const Args& args) {
  return null_or_error(page_files().append(args.string("file"), args.string("text")));
}

Reply finish_export_file(CommandContext&, const Args& args) {
  return null_or_error(page_files().finish(args.string("file"), args.boolean("keep")));
}

Reply export_pdf(CommandContext& context, const Args& args) {
  std::string path = args.string("path");
  std::string html = args.string("html");
  // The page goes to this process's private folder: in a shared temporary
  // folder another running copy (or another user) could replace, print or
  // remove it.
  PrivateFolder& folder = process_private_folder(
      private_folder_base(context.paths.runtime_dir, context.paths.temp_dir));
  Result<std::string> page_folder = folder.path();
  if (!page_folder) return std::move(page_folder).take_error();
  // A page that passes `onProgress` hears how far a long export has come.
  PdfExportProgress progress;
  if (args.optional_string("onProgress")) {
    progress = [&shell = context.shell, channel = args.channel("onProgress")](std::uint64_t bytes) {
      shell.send_channel(channel, Json{{"written", bytes}});
    };
  }
  Status exported = export_pdf_file(context.shell, context.runtime, *page_folder, path,
                                    std::move(html), std::move(progress));
  if (!exported) return std::move(exported).take_error();
  return Json(nullptr);
}

}  // namespace vorlane::commands
