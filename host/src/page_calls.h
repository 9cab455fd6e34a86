#pragma once
#include <functional>
#include <string>
#include <string_view>

#include "app_context.h"
#include "commands.h"
#include "page_policy.h"

namespace kesto {

// Runs a command, answering through the reply, or answers false for a name it does not handle.
using CommandDispatch = std::function<bool(std::string_view name, const Json& args, const CommandReply& reply)>;
using PageAnswer = std::function<void(const std::string& answer)>;

// Answers one page call, the JSON text {"name": text, "args": value}, with the JSON text the
// page's bridge settles its promise with: {"ok": result} or {"error": text}, once, when the
// command has its outcome. A call that does not come from the main frame of an own page, or that
// names a command the page may not call, runs nothing; neither does a call that is no such object.
void answer_page_call(const OwnPages& own, const PagePermissions& permissions, const PageSource& source,
                      std::string_view call, const CommandDispatch& dispatch, const PageAnswer& answer);

}  // namespace kesto
