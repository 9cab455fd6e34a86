#include "scheme_handler_gtk.h"

#include <memory>
#include <string>

#include "glib_owned.h"
#include "page_policy.h"

namespace kesto {
namespace {

void serve_asset(WebKitURISchemeRequest* request, gpointer table) {
  std::optional<ServedAsset> asset =
      static_cast<const AssetTable*>(table)->serve(webkit_uri_scheme_request_get_path(request));
  if (!asset) {
    const OwnedError error(g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "not found"));
    webkit_uri_scheme_request_finish_error(request, error.get());
    return;
  }
  auto body = std::make_unique<std::string>(std::move(asset->body));
  const gsize size = body->size();
  const gconstpointer data = body->data();
  GBytes* bytes = g_bytes_new_with_free_func(
      data, size, [](gpointer b) { delete static_cast<std::string*>(b); }, body.release());
  GObjectPtr<GInputStream> stream(g_memory_input_stream_new_from_bytes(bytes));
  g_bytes_unref(bytes);
  GObjectPtr<WebKitURISchemeResponse> response(webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(size)));
  webkit_uri_scheme_response_set_content_type(response.get(), asset->media_type.c_str());
  if (is_document(asset->media_type)) {
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(headers, "Content-Security-Policy", kDocumentContentPolicy);
    webkit_uri_scheme_response_set_http_headers(response.get(), headers);  // takes the headers
  }
  webkit_uri_scheme_response_set_status(response.get(), 200, "OK");
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

}  // namespace

void serve_assets(WebKitWebContext* context, const AssetTable& assets) {
  webkit_web_context_register_uri_scheme(context, kPageScheme, serve_asset, const_cast<AssetTable*>(&assets), nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, kPageScheme);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kPageScheme);
}

}  // namespace kesto
