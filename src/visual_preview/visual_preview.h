// Viewer windows: the enlarged view of one diagram or formula in a native
// window of its own.
//
// The main page asks for a viewer with a `PreviewData` record; the request
// is kept in `preview_store` under the new window's label from just before
// the window is built until the window is destroyed (or its build fails),
// so the viewer's page can fetch it by its label alone, as often as it
// reloads. Labels are "visual-preview-" + a number from
// `preview_window_counter`, never given twice in a process.
#pragma once

#include <string>
#include <string_view>

#include "base/json.h"
#include "base/result.h"
#include "core/app_state.h"
#include "core/shell_host.h"

namespace vorlane {

// The label prefix of every viewer window.
inline constexpr std::string_view kViewerLabelPrefix = "visual-preview-";

// The error of a request from any window but "main", or of a kind other
// than exactly "math" or "mermaid".
inline constexpr std::string_view kInvalidPreviewRequest = "invalid preview request";
// The error of `get_visual_preview` for a window without stored data.
inline constexpr std::string_view kPreviewUnavailable = "preview unavailable";

// "Vorlane — Diagram and formula preview" for exactly "en"; the Chinese
// title for every other value ("EN", "en-US", "" included).
std::string viewer_window_title(std::string_view locale);

// Dark only for exactly "dark"; "Dark", "system" and "" are light.
bool viewer_window_dark(std::string_view theme);

// Opens a viewer window for `data` as asked by the page of `caller_label`
// and waits until the shell has built it (or failed to). The checks come
// first: a caller other than "main" or an unknown kind fails with
// "invalid preview request" with nothing stored and no number taken. After
// them the request takes its number, whatever happens next; a failed build
// removes the entry again and answers the shell's text. Runs on a worker
// thread: the shell builds the window on the main thread.
Status open_visual_preview_window(ShellHost& shell, std::string_view caller_label,
                                  const PreviewData& data);

// The record stored for `label`, or "preview unavailable". The entry stays.
Result<PreviewData> stored_visual_preview(const std::string& label);

// Drops the entry of a destroyed viewer window; every other entry stays.
// Nothing happens for a label without one.
void remove_preview_on_destroy(const std::string& label);

// The record as the page reads it: kind, source, locale, theme in order.
Json preview_data_json(const PreviewData& data);

}  // namespace vorlane
