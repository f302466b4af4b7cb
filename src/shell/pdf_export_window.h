// The export window of a PDF export: a hidden, unfocusable window titled
// "Vorlane PDF Export" on the shared web context that first loads the
// empty page "pdf-export.html", then the export's temporary page (the one
// address outside vorlane:// this window, and only it, may load), and
// prints that page with GTK's file printer to the PDF file the export
// names. Backgrounds are printed; no header or footer is added.
//
// The window reports one outcome: success once printing has finished, or
// the text of the first failure (window build, page load, web process,
// print). Deleting the temporary page and closing the window is left to
// the receiver of the outcome, which knows the order the export needs.
#pragma once

#include <functional>

#include "base/result.h"
#include "core/shell_host.h"

namespace vorlane::shell {

class Shell;

inline constexpr const char* kPdfExportWindowTitle = "Vorlane PDF Export";

// Starts the export window for `request`; callable from any thread, the
// window work itself runs on the main thread. `done` is called at most once,
// on the main thread. In automation runs the first call also applies
// VORLANE_PDF_EXPORT_TIMEOUT_MS (a whole number of milliseconds) as the
// export time limit, so tests can reach the time-out quickly.
void start_pdf_export_window(Shell& shell, const PdfExportRequest& request,
                             std::function<void(Status)> done);

}  // namespace vorlane::shell
