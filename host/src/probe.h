#pragma once
#include <webkit2/webkit2.h>

namespace kesto {

// Test flavour only: reports the page's DOMContentLoaded moment on standard output and runs a
// page script named by KESTO_PROBE_SCRIPT, which may print lines and quit; a script named by
// KESTO_PROBE_EARLY_SCRIPT runs before the page's own. It prints the items of every context
// menu shown. The release executable has none of this.
#ifdef KESTO_PROBE
void install_probe(WebKitWebView* view, WebKitUserContentManager* content);
#else
inline void install_probe(WebKitWebView*, WebKitUserContentManager*) {}
#endif

}  // namespace kesto
