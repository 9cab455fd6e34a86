#include "commands.h"

#include "setup_runner.h"
#include "setup_state.h"

namespace kesto {

CommandEnvironment default_command_environment() { return {resource_folder, home_folder, start_setup_run}; }

std::optional<CommandOutcome> CommandHandler::handle(std::string_view name, const Json&) const {
  if (name == "setup_state") return setup_state();
  if (name == "run_setup") return run_setup();
  return std::nullopt;
}

CommandOutcome CommandHandler::setup_state() const {
  return CommandOutcome::success(Json(std::string(setup_state_in(environment_.home_folder()))));
}

CommandOutcome CommandHandler::run_setup() const {
  const PathOrError script_folder = environment_.resource_folder();
  if (const auto* error = std::get_if<std::string>(&script_folder))
    return CommandOutcome::failure("Setup script missing from the app bundle: " + *error);
  const PathOrError core_folder = environment_.resource_folder();
  if (const auto* error = std::get_if<std::string>(&core_folder))
    return CommandOutcome::failure("Kestora files missing from the app bundle: " + *error);

  SetupRun run;
  run.script = std::get<std::filesystem::path>(script_folder) / "resources/setup.sh";
  run.core = std::get<std::filesystem::path>(core_folder) / "resources/core";
  environment_.start_run(std::move(run), events_);
  return CommandOutcome::success(Json(nullptr));
}

}  // namespace kesto
