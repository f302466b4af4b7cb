#include "shell/schemes.h"

#include <gio/gunixinputstream.h>
#include <libsoup/soup.h>

#include <optional>
#include <utility>
#include <vector>

#include "config/app_config.h"
#include "shell/asset_store.h"
#include "shell/clipboard_image_post.h"
#include "shell/gobject_ptr.h"
#include "shell/logic/asset_file.h"
#include "shell/logic/mime_types.h"
#include "shell/logic/url_rules.h"

namespace vorlane::shell {
namespace {

struct PageScheme {
  AssetStore* assets;
  std::string content_security_policy;
  PagePostHandler post_handler;
};

bool host_is_localhost(WebKitURISchemeRequest* request) {
  GUri* uri = g_uri_parse(webkit_uri_scheme_request_get_uri(request), G_URI_FLAGS_NONE, nullptr);
  if (uri == nullptr) return false;
  const char* host = g_uri_get_host(uri);
  const bool local = host != nullptr && std::string_view(host) == "localhost";
  g_uri_unref(uri);
  return local;
}

// Finishes `request` with a status, headers and body.
void respond(WebKitURISchemeRequest* request, guint status, const char* reason,
             std::string_view content_type, GInputStream* body, gint64 size,
             const std::vector<std::pair<const char*, std::string>>& headers) {
  GObjectPtr<WebKitURISchemeResponse> response =
      GObjectPtr<WebKitURISchemeResponse>::adopt(webkit_uri_scheme_response_new(body, size));
  webkit_uri_scheme_response_set_status(response.get(), status, reason);
  const std::string type(content_type);
  webkit_uri_scheme_response_set_content_type(response.get(), type.c_str());
  SoupMessageHeaders* soup_headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  // Set as a header too: with headers of its own, the response shows the
  // page only what they hold.
  soup_message_headers_append(soup_headers, "Content-Type", type.c_str());
  for (const auto& [name, value] : headers)
    soup_message_headers_append(soup_headers, name, value.c_str());
  // The response takes the headers over.
  webkit_uri_scheme_response_set_http_headers(response.get(), soup_headers);
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

void respond_text(WebKitURISchemeRequest* request, guint status, const char* reason,
                  const std::vector<std::pair<const char*, std::string>>& headers = {}) {
  const std::string body = std::to_string(status) + " " + reason + "\n";
  GObjectPtr<GInputStream> stream =
      GObjectPtr<GInputStream>::adopt(g_memory_input_stream_new_from_data(
          g_strdup(body.c_str()), static_cast<gssize>(body.size()), g_free));
  respond(request, status, reason, "text/plain; charset=utf-8", stream.get(),
          static_cast<gint64>(body.size()), headers);
}

void serve_page(WebKitURISchemeRequest* request, gpointer data) {
  auto* scheme = static_cast<PageScheme*>(data);
  const std::vector<std::pair<const char*, std::string>> headers = {
      {"Content-Security-Policy", scheme->content_security_policy},
      {"X-Content-Type-Options", "nosniff"},
  };
  if (scheme->post_handler && host_is_localhost(request) && is_clipboard_image_post(request)) {
    scheme->post_handler(request);
    return;
  }
  const char* method = webkit_uri_scheme_request_get_http_method(request);
  if (method != nullptr && std::string_view(method) != "GET" &&
      std::string_view(method) != "HEAD") {
    respond_text(request, 405, "Method Not Allowed", headers);
    return;
  }
  auto path = host_is_localhost(request)
                  ? page_asset_path(webkit_uri_scheme_request_get_path(request))
                  : Result<std::string>(make_error("unknown host"));
  if (!path.ok() || !scheme->assets->contains(*path)) {
    respond_text(request, 404, "Not Found", headers);
    return;
  }
  auto bytes = scheme->assets->open(*path);
  if (!bytes.ok()) {
    respond_text(request, 500, "Internal Server Error", headers);
    return;
  }
  GBytesPtr owned(*bytes);
  const gint64 size = static_cast<gint64>(g_bytes_get_size(owned.get()));
  GObjectPtr<GInputStream> stream =
      GObjectPtr<GInputStream>::adopt(g_memory_input_stream_new_from_bytes(owned.get()));
  respond(request, 200, "OK", mime_type_for(*path), stream.get(), size, headers);
}

void serve_asset(WebKitURISchemeRequest* request, gpointer) {
  // Images are fetched by the page's own code too (exports inline them),
  // so the page's origin may read them.
  const std::vector<std::pair<const char*, std::string>> headers = {
      {"Access-Control-Allow-Origin", std::string(config::kPageOrigin)},
      {"X-Content-Type-Options", "nosniff"},
  };
  auto path = host_is_localhost(request)
                  ? asset_file_path(webkit_uri_scheme_request_get_path(request))
                  : Result<std::string>(make_error("unknown host"));
  if (!path.ok()) {
    respond_text(request, 404, "Not Found", headers);
    return;
  }
  AssetFile file = open_asset_file(*path);
  if (file.status == 404) {
    respond_text(request, 404, "Not Found", headers);
    return;
  }
  if (file.status != 200) {
    respond_text(request, 403, "Forbidden", headers);
    return;
  }
  // The stream takes the descriptor over.
  GObjectPtr<GInputStream> stream =
      GObjectPtr<GInputStream>::adopt(g_unix_input_stream_new(file.fd.release(), TRUE));
  respond(request, 200, "OK", file.media_type, stream.get(), static_cast<gint64>(file.size),
          headers);
}

}  // namespace

void register_schemes(WebKitWebContext* context, AssetStore& assets,
                      const std::string& content_security_policy, PagePostHandler post_handler) {
  auto* page = new PageScheme{&assets, content_security_policy, std::move(post_handler)};
  const std::string page_scheme(config::kPageScheme);
  const std::string asset_scheme(config::kAssetScheme);
  webkit_web_context_register_uri_scheme(
      context, page_scheme.c_str(), serve_page, page,
      [](gpointer data) { delete static_cast<PageScheme*>(data); });
  webkit_web_context_register_uri_scheme(context, asset_scheme.c_str(), serve_asset, nullptr,
                                         nullptr);

  // Secure: the page is a secure context (crypto.randomUUID, the async
  // clipboard, module workers) and loads its images without mixed-content
  // blocking. CORS-enabled: module scripts and fetch work across them.
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  for (const std::string* scheme : {&page_scheme, &asset_scheme}) {
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme->c_str());
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme->c_str());
  }
}

}  // namespace vorlane::shell
