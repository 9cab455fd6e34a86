/*
 * Writes host events and JSON values as ASCII text that the page can run or parse.
 */
#include "page_bridge.h"

#include <string>

namespace kesto {

std::string event_dispatch_script(std::string_view event, const Json& payload) {
  std::string script = "window.__kestoHostDispatch(";
  script.append(page_json_text(Json(std::string(event)))).append(", ").append(page_json_text(payload)).append(");");
  return script;
}

// Escaping non-ASCII characters also keeps raw U+2028 out of script source.
std::string page_json_text(const Json& value) { return value.dump(-1, ' ', true, Json::error_handler_t::replace); }

}  // namespace kesto
