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

// Whether arrays and objects nest deeper than `limit` anywhere outside strings; a scan of the
// text, so that nothing is built for a call that will be refused.
bool nested_deeper_than(std::string_view text, int limit) {
  int depth = 0;
  bool in_string = false, escaped = false;
  for (const char c : text) {
    if (in_string) {
      if (escaped)
        escaped = false;
      else if (c == '\\')
        escaped = true;
      else if (c == '"')
        in_string = false;
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      if (++depth > limit) return true;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return false;
}

}  // namespace

void answer_page_call(const OwnPages& own, const PagePermissions& permissions, const PageSource& source,
                      std::string_view call, const CommandDispatch& dispatch, const PageAnswer& answer) {
  if (!own.trusts(source)) return answer(answer_text("error", "Not answered outside the app's own page"));
  if (call.size() > kMaxPageCallBytes) return answer(answer_text("error", kPageCallTooLarge));
  if (nested_deeper_than(call, kMaxPageCallDepth)) return answer(answer_text("error", kPageCallTooDeep));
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
