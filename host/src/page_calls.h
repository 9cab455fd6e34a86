#pragma once
#include <functional>
#include <string>
#include <string_view>

#include "app_context.h"
#include "commands.h"
#include "page_policy.h"

namespace kesto {

// What the host takes from the page in one call; more, or deeper, is refused before it is parsed.
inline constexpr std::size_t kMaxPageCallBytes = 1 << 20;
inline constexpr int kMaxPageCallDepth = 64;
inline constexpr char kPageCallTooLarge[] = "The call is too large for the host (over 1 MiB)";
inline constexpr char kPageCallTooDeep[] = "The call is nested too deeply for the host (over 64 levels)";

// Runs a command, answering through the reply, or answers false for a name it does not handle.
using CommandDispatch = std::function<bool(std::string_view name, const Json& args, const CommandReply& reply)>;
using PageAnswer = std::function<void(const std::string& answer)>;

// Answers one page call, the JSON text {"name": text, "args": value}, with the JSON text the
// page's bridge settles its promise with: {"ok": result} or {"error": text}, once, when the
// command has its outcome. A call that does not come from the main frame of an own page, or that
// names a command the page may not call, runs nothing; neither does a call that is no such object,
// nor one over the size or depth limits.
void answer_page_call(const OwnPages& own, const PagePermissions& permissions, const PageSource& source,
                      std::string_view call, const CommandDispatch& dispatch, const PageAnswer& answer);

}  // namespace kesto
