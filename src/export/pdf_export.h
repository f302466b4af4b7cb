// Printing a finished HTML page to a PDF file through a hidden export
// window of the shell.
//
// One export, numbered n by pdf_export_counter(): the page is written to
// the file "vorlane-pdf-" + n + ".html" in the process's private folder
// (base/private_folder.h; n alone would collide with another running copy
// of the program, whose count also starts at 1), the
// shell opens the hidden window "pdf-export-" + n, loads that page and
// prints it to a temporary file beside the destination, and the command
// waits (on the blocking pool) for the window's one result. A page that
// asks for a sheet colour (its `@page` background) has every sheet of the
// print filled with it (export/sheet_background.h). Only a successful
// print is renamed over the destination, so a failed or abandoned export
// never leaves the chosen file half-written or replaced.
//
// Clean-up: the window's report deletes the temporary page, hands over the
// result and then closes the window; when the command ends with an error it
// closes the window, deletes the temporary page and deletes the temporary
// PDF. A result that comes after the command stopped waiting is dropped and
// its PDF file deleted.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "core/runtime.h"
#include "core/shell_host.h"

namespace vorlane {

// How long an export waits without progress (no step of the export window,
// no processor time used by its web process, no growth of the printed
// file) unless a test changes it.
inline constexpr std::chrono::milliseconds kDefaultPdfExportTimeLimit{60'000};

// How often a waiting export looks at the printed file and reports.
inline constexpr std::chrono::milliseconds kPdfExportProgressPoll{500};

// What a waiting export reports while it runs: the bytes of PDF written so
// far (0 while the page is still loading).
using PdfExportProgress = std::function<void(std::uint64_t bytes_written)>;

// The time limit without progress for exports that start from now on.
std::chrono::milliseconds pdf_export_time_limit();
void set_pdf_export_time_limit(std::chrono::milliseconds limit);

// "pdf-export-" + n, n in decimal.
std::string pdf_export_window_label(std::uint64_t n);

// "vorlane-pdf-" + n + ".html", n in decimal.
std::string pdf_export_page_name(std::uint64_t n);

// Writes `bytes` to a new file at `path` that only the user may read and
// write (0600). Whatever already sits at `path` (a page left by an earlier
// run, or a link planted in a shared folder) is removed first; the file is
// then created exclusively and never through a symbolic link, so the bytes
// can only land in a file this call made. A file that cannot be completed
// is removed again. Errors: the operating system's text of the failed step
// (a folder at `path` fails to be removed, for example).
Status write_private_file(const std::string& path, std::string_view bytes);

// The "file" URL of the absolute path `path`, or std::nullopt when it
// cannot be built (for example when `path` is relative).
std::optional<std::string> file_url_of(const std::string& path);

// Prints the page `html` to the PDF file `destination` (taken as given:
// not checked, normalised or made absolute) and returns once the export
// has ended. Errors:
// - the operating system's text when the temporary PDF beside
//   `destination` cannot be created (a missing folder, say), the page
//   cannot be written or the finished PDF cannot be moved into place;
//   "parent_directory_missing" for a destination without a folder;
// - "Could not create the temporary PDF export URL";
// - the shell's error text (window build, page load, print, web process);
// - "WebView2 could not create the PDF file" when printing reported
//   success but left no PDF;
// - "PDF export timed out" when pdf_export_time_limit() passed without a
//   result and without progress, or the shell dropped the export without
//   one.
// `page_folder` is the folder the temporary page is written to; only this
// process may write there. `progress`, when given, hears of each step
// forward while the command waits.
Status export_pdf_file(ShellHost& shell, Runtime& runtime, const std::string& page_folder,
                       const std::string& destination, std::string html,
                       PdfExportProgress progress = nullptr);

}  // namespace vorlane
