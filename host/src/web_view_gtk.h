#pragma once
#include <webkit2/webkit2.h>

#include "app_context.h"
#include "glib_owned.h"
#include "page_policy.h"

namespace kesto {

// The web context of the app's pages: their site data kept between runs or not, and the app's
// scheme served from `assets`, which outlive it.
GObjectPtr<WebKitWebContext> create_web_context(const WindowDescription& window, const AssetTable& assets);

// A view in `context` with the scripts of `content`, which behaves as the app's window, not as a
// browser: the zoom, permissions and navigation follow the app's policies for `own` pages, which
// outlive the view.
WebKitWebView* create_web_view(WebKitWebContext* context, WebKitUserContentManager* content,
                               const WindowDescription& window, const OwnPages& own);

}  // namespace kesto
