#include "shell/clipboard_image_post.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtk/gtk.h>
#include <libsoup/soup.h>

#include <memory>
#include <string>
#include <string_view>

#include "config/capabilities.h"
#include "shell/app_window.h"
#include "shell/gobject_ptr.h"
#include "shell/logic/clipboard_image.h"
#include "shell/shell.h"

namespace vorlane::shell {
namespace {

void respond(WebKitURISchemeRequest* request, guint status, const char* reason,
             const std::string& body) {
  GObjectPtr<GInputStream> stream =
      GObjectPtr<GInputStream>::adopt(g_memory_input_stream_new_from_data(
          g_strndup(body.data(), body.size()), static_cast<gssize>(body.size()), g_free));
  GObjectPtr<WebKitURISchemeResponse> response = GObjectPtr<WebKitURISchemeResponse>::adopt(
      webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(body.size())));
  webkit_uri_scheme_response_set_status(response.get(), status, reason);
  webkit_uri_scheme_response_set_content_type(response.get(), "text/plain; charset=utf-8");
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

void respond_error(WebKitURISchemeRequest* request, guint status, const std::string& text) {
  respond(request, status, status == 403 ? "Forbidden" : "Bad Request", text);
}

// The pixels being read: the request, its checked size and the buffer one
// byte longer than the image, so a longer body shows as such.
struct PendingImage {
  GObjectPtr<WebKitURISchemeRequest> request;
  GObjectPtr<GInputStream> body;
  ClipboardImageSize size;
  std::unique_ptr<guint8[]> bytes;
  std::size_t capacity = 0;
};

void on_body_read(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<PendingImage> pending(static_cast<PendingImage*>(data));
  gsize read = 0;
  GErrorPtr error;
  WebKitURISchemeRequest* request = pending->request.get();
  if (!g_input_stream_read_all_finish(G_INPUT_STREAM(source), result, &read, error.out())) {
    respond_error(request, 400,
                  std::string("invalid image data: ") +
                      (error && error->message ? error->message : "the body cannot be read"));
    return;
  }
  if (read >= pending->capacity) {
    respond_error(request, 400,
                  "invalid image data: more than " + std::to_string(pending->size.byte_length()) +
                      " bytes, expected " + std::to_string(pending->size.byte_length()) +
                      " (4 x width x height)");
    return;
  }
  if (Status length = check_clipboard_image_length(pending->size, read); !length) {
    respond_error(request, 400, length.error());
    return;
  }
  const ClipboardImageSize size = pending->size;
  // The pixbuf keeps the bytes; the buffer goes to GBytes unchanged.
  GBytesPtr bytes(g_bytes_new_with_free_func(
      pending->bytes.release(), read, [](gpointer p) { delete[] static_cast<guint8*>(p); },
      nullptr));
  pending->bytes.reset();
  GObjectPtr<GdkPixbuf> pixbuf = GObjectPtr<GdkPixbuf>::adopt(gdk_pixbuf_new_from_bytes(
      bytes.get(), GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(size.width),
      static_cast<int>(size.height), static_cast<int>(size.width * 4)));
  if (!pixbuf) {
    respond_error(request, 400, "invalid image data: no image could be made of it");
    return;
  }
  gtk_clipboard_set_image(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), pixbuf.get());
  respond(request, 200, "OK", "null");
}

AppWindow* window_of(Shell& shell, WebKitWebView* view) {
  if (view == nullptr) return nullptr;
  for (const std::string& label : shell.windows().labels()) {
    AppWindow* window = shell.windows().find(label);
    if (window != nullptr && window->alive() && window->web_view() == view) return window;
  }
  return nullptr;
}

}  // namespace

bool is_clipboard_image_post(WebKitURISchemeRequest* request) {
  const char* method = webkit_uri_scheme_request_get_http_method(request);
  const char* path = webkit_uri_scheme_request_get_path(request);
  return method != nullptr && std::string_view(method) == "POST" && path != nullptr &&
         std::string_view(path) == kClipboardImagePath;
}

void serve_clipboard_image_post(Shell& shell, WebKitURISchemeRequest* request) {
  AppWindow* window = window_of(shell, webkit_uri_scheme_request_get_web_view(request));
  const std::string command(kWriteImageCommand);
  if (window == nullptr) {
    respond_error(request, 403, command + " not allowed: the request comes from no window");
    return;
  }
  if (!config::plugin_command_allowed(window->label(), command)) {
    respond_error(request, 403, config::command_refused(command, window->label()));
    return;
  }
  GUri* uri =
      g_uri_parse(webkit_uri_scheme_request_get_uri(request), G_URI_FLAGS_ENCODED_QUERY, nullptr);
  const char* query = uri != nullptr ? g_uri_get_query(uri) : nullptr;
  Result<ClipboardImageSize> size = clipboard_image_size(query != nullptr ? query : "");
  if (uri != nullptr) g_uri_unref(uri);
  if (!size) {
    respond_error(request, 400, size.error());
    return;
  }
  GInputStream* body = webkit_uri_scheme_request_get_http_body(request);
  if (body == nullptr) {
    respond_error(request, 400, "invalid image data: the request has no body");
    return;
  }
  auto pending = std::make_unique<PendingImage>();
  pending->request = GObjectPtr<WebKitURISchemeRequest>::ref(request);
  pending->body = GObjectPtr<GInputStream>::adopt(body);
  pending->size = *size;
  pending->capacity = static_cast<std::size_t>(size->byte_length()) + 1;
  // Not zeroed: the read fills what is used.
  pending->bytes.reset(new guint8[pending->capacity]);
  guint8* buffer = pending->bytes.get();
  const std::size_t capacity = pending->capacity;
  GInputStream* stream = pending->body.get();
  g_input_stream_read_all_async(stream, buffer, capacity, G_PRIORITY_DEFAULT, nullptr,
                                &on_body_read, pending.release());
}

}  // namespace vorlane::shell
