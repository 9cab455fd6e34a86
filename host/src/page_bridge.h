#pragma once
#include <string_view>

namespace kesto {

// Names of the page's message channels to the host.
inline constexpr char kInvokeChannel[] = "kestoInvoke";
inline constexpr char kWindowChannel[] = "kestoWindow";

// The page's only way to the host, run before the page's own scripts: window.kestoHost with
// invoke() and listen(), and window-drag regions for elements marked data-kesto-drag-region.
std::string_view page_bridge_script();

// The script that hands one event to the page's listeners; the arguments are JSON texts.
std::string event_dispatch_script(std::string_view event_json, std::string_view payload_json);

}  // namespace kesto
