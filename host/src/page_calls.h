#pragma once
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "app_context.h"
#include "commands.h"
#include "page_policy.h"

namespace kesto {

using CommandDispatch = std::function<std::optional<CommandOutcome>(std::string_view name, const Json& args)>;

// Answers one page call, the JSON text {"name": text, "args": value}, with the JSON text the
// page's bridge settles its promise with: {"ok": result} or {"error": text}. A call that does not
// come from the main frame of an own page, or that names a command the page may not call, runs
// nothing; neither does a call that is no such object.
std::string answer_page_call(const OwnPages& own, const PagePermissions& permissions, const PageSource& source,
                             std::string_view call, const CommandDispatch& dispatch);

}  // namespace kesto
