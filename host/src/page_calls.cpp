#include "page_calls.h"

#include <algorithm>

#include "page_bridge.h"

namespace kesto {

namespace {

std::string answer_text(std::string_view member, const Json& value) {
  Json answer = Json::object();
  answer[std::string(member)] = value;
  return page_json_text(answer);
}

}  // namespace

void answer_page_call(const OwnPages& own, const PagePermissions& permissions, const PageSource& source,
                      std::string_view call, const CommandDispatch& dispatch, const PageAnswer& answer) {
  if (!own.trusts(source)) return answer(answer_text("error", "Not answered outside the app's own page"));
  const Json parsed = Json::parse(call, nullptr, false);
  const bool is_call = parsed.is_object() && parsed.value("name", Json()).is_string();
  const std::string name = is_call ? parsed["name"].get<std::string>() : "";
  const Json args = is_call && parsed.contains("args") ? parsed["args"] : Json::object();
  const bool permitted = is_call && std::ranges::find(permissions.commands, name) != permissions.commands.end();
  const auto reply = [answer](CommandOutcome outcome) {
    answer(answer_text(outcome.ok ? "ok" : "error", outcome.value));
  };
  if (!permitted || !dispatch(name, args, reply)) answer(answer_text("error", "Unknown command: " + name));
}

}  // namespace kesto
