#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "bundle_paths.h"
#include "event_sink.h"
#include "setup_runner.h"

namespace kesto {

// What a handled command answers: a JSON value, or an error text the page shows as it is.
struct CommandOutcome {
  bool ok;
  Json value;  // the result when ok, else the error text
  static CommandOutcome success(Json value) { return {true, std::move(value)}; }
  static CommandOutcome failure(std::string text) { return {false, Json(std::move(text))}; }
};

struct CommandEnvironment {
  std::function<PathOrError()> resource_folder;
  std::function<std::string()> home_folder;
  std::function<void(SetupRun, std::shared_ptr<EventSink>)> start_run;
};

CommandEnvironment default_command_environment();

// Answers the host commands by exact name; empty for any other name, which the shell answers
// with its own unknown-command error.
class CommandHandler {
public:
  CommandHandler(CommandEnvironment environment, std::shared_ptr<EventSink> events)
      : environment_(std::move(environment)), events_(std::move(events)) {}

  std::optional<CommandOutcome> handle(std::string_view name, const Json& args) const;

private:
  CommandOutcome setup_state() const;
  CommandOutcome run_setup() const;

  CommandEnvironment environment_;
  std::shared_ptr<EventSink> events_;
};

}  // namespace kesto
