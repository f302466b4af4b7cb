// The export module's command: export_pdf.
#include "core/command_bodies.h"
#include "export/pdf_export.h"

namespace vorlane::commands {

Reply export_pdf(CommandContext& context, const Args& args) {
  std::string path = args.string("path");
  std::string html = args.string("html");
  Status exported = export_pdf_file(context.shell, context.runtime, context.paths.temp_dir, path,
                                    std::move(html));
  if (!exported) return std::move(exported).take_error();
  return Json(nullptr);
}

}  // namespace vorlane::commands
