#include "page_calls.h"

#include <algorithm>

#include "page_bridge.h"

namespace kesto {

std::string answer_page_call(const OwnPages& own, const PagePermissions& permissions, const PageSource& source,
                             std::string_view call, const CommandDispatch& dispatch) {
  Json answer = Json::object();
  if (!own.trusts(source)) {
    answer["error"] = "Not answered outside the app's own page";
    return page_json_text(answer);
  }
  const Json parsed = Json::parse(call, nullptr, false);
  const bool is_call = parsed.is_object() && parsed.value("name", Json()).is_string();
  const std::string name = is_call ? parsed["name"].get<std::string>() : "";
  const Json args = is_call && parsed.contains("args") ? parsed["args"] : Json::object();
  std::optional<CommandOutcome> outcome;
  if (is_call && std::ranges::find(permissions.commands, name) != permissions.commands.end())
    outcome = dispatch(name, args);
  if (outcome)
    answer[outcome->ok ? "ok" : "error"] = outcome->value;
  else
    answer["error"] = "Unknown command: " + name;
  return page_json_text(answer);
}

}  // namespace kesto
