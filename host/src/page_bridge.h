#pragma once
#include <string>
#include <string_view>

#include "event_sink.h"

namespace kesto {

// The page's message channels to the host exist only in this script world, which only the
// channel script runs in, and only in the main frame of an own page.
inline constexpr char kHostWorld[] = "kesto-host";
inline constexpr char kInvokeChannel[] = "kestoInvoke";
inline constexpr char kWindowChannel[] = "kestoWindow";

// Run in the host world before the page's scripts: carries the page's calls to the host and
// their answers back, and moves the window on a drag from the empty surface of an element marked
// data-kesto-drag-region.
std::string_view page_channel_script();

// Run in the page's own world before its scripts: window.kestoHost with invoke() and listen().
std::string_view page_host_script();

// The script that hands one event to the page's listeners.
std::string event_dispatch_script(std::string_view event, const Json& payload);

// JSON text for the page; text that is not valid UTF-8 is replaced rather than thrown on.
std::string page_json_text(const Json& value);

}  // namespace kesto
