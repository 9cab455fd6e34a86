#pragma once
#include <webkit2/webkit2.h>

#include "asset_table.h"

namespace kesto {

// Serves `assets` under the app's own scheme in `context`, as a secure origin; the table outlives
// the context.
void serve_assets(WebKitWebContext* context, const AssetTable& assets);

}  // namespace kesto
