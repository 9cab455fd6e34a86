#include "commands.h"

#include "microphone.h"
#include "notifications.h"
#include "setup_runner.h"
#include "setup_state.h"

namespace kesto {

CommandEnvironment default_command_environment() {
  return {resource_folder, home_folder, start_setup_run, nullptr, nullptr, nullptr, nullptr};
}

bool CommandHandler::handle(std::string_view name, const Json& args, const CommandReply& reply) const {
  if (name == "setup_state")
    reply(setup_state());
  else if (name == "run_setup")
    reply(run_setup());
  else if (name == "secret_get")
    secret_get(reply);
  else if (name == "secret_set")
    secret_set(args, reply);
  else if (name == "secret_delete")
    secret_delete(reply);
  else if (name == "set_talk_key")
    set_talk_key(args, reply);
  else
    return answer_notification_command(environment_.notifier.get(), name, args, reply) ||
           answer_microphone_command(environment_.microphone.get(), name, args, reply);
  return true;
}

CommandOutcome CommandHandler::setup_state() const {
  return CommandOutcome::success(Json(std::string(setup_state_in(environment_.home_folder()))));
}

// Both paths are only joined to the resource folder: the script itself checks the core files and
// names the one missing, and a missing script ends the run unsuccessfully.
CommandOutcome CommandHandler::run_setup() const {
  const PathOrError resources = environment_.resource_folder();
  if (const auto* error = std::get_if<std::string>(&resources))
    return CommandOutcome::failure("Setup script missing from the app bundle: " + *error);

  const auto& folder = std::get<std::filesystem::path>(resources);
  SetupRun run;
  run.script = folder / "resources/setup.sh";
  run.core = folder / "resources/core";
  environment_.start_run(std::move(run), events_);
  return CommandOutcome::success(Json(nullptr));
}

namespace {

// The page learns the key from secret_get's answer only; a failure tells why, never the key.
SecretStore::Done answer_with(CommandReply reply) {
  return [reply = std::move(reply)](SecretResult result) {
    if (!result.ok) return reply(CommandOutcome::failure(std::move(result.error)));
    reply(CommandOutcome::success(result.key ? Json(std::move(*result.key)) : Json(nullptr)));
  };
}

}  // namespace

void CommandHandler::secret_get(const CommandReply& reply) const {
  if (!environment_.secrets) return reply(CommandOutcome::failure(kNoKeyring));
  environment_.secrets->read(answer_with(reply));
}

// {"key": text}, not empty; an empty key is removed with secret_delete instead. The keyring keeps
// text up to its first NUL, so a key holding one, or a line break, is refused whole.
void CommandHandler::secret_set(const Json& args, const CommandReply& reply) const {
  const Json key = args.is_object() ? args.value("key", Json()) : Json();
  if (!key.is_string() || key.get_ref<const std::string&>().empty())
    return reply(CommandOutcome::failure("The API key is a text that is not empty"));
  if (key.get_ref<const std::string&>().find_first_of(std::string_view("\0\n\r", 3)) != std::string::npos)
    return reply(CommandOutcome::failure("The API key cannot hold a line break or a NUL character"));
  if (!environment_.secrets) return reply(CommandOutcome::failure(kNoKeyring));
  environment_.secrets->write(key.get<std::string>(), answer_with(reply));
}

void CommandHandler::secret_delete(const CommandReply& reply) const {
  if (!environment_.secrets) return reply(CommandOutcome::failure(kNoKeyring));
  environment_.secrets->erase(answer_with(reply));
}

// {"combination": text} grabs it in place of the one held; null, or no member, lets go. Answers
// the combination as bound, or null when let go.
void CommandHandler::set_talk_key(const Json& args, const CommandReply& reply) const {
  const Json combination = args.is_object() ? args.value("combination", Json()) : Json();
  std::optional<KeyCombination> wanted;
  if (combination.is_string()) {
    auto parsed = parse_key_combination(combination.get<std::string>());
    if (const auto* reason = std::get_if<std::string>(&parsed)) return reply(CommandOutcome::failure(*reason));
    wanted = std::get<KeyCombination>(std::move(parsed));
  } else if (!combination.is_null()) {
    return reply(CommandOutcome::failure("The talk key is a key combination as text, or null to let go"));
  }
  if (!environment_.talk_key) {
    if (!wanted) return reply(CommandOutcome::success(nullptr));
    return reply(CommandOutcome::failure(kTalkKeyUnavailable));
  }
  const std::string text = wanted ? combination_text(*wanted) : "";
  environment_.talk_key->set(std::move(wanted), [reply, text](TalkKeyResult result) {
    using Kind = TalkKeyResult::Kind;
    switch (result.kind) {
      case Kind::bound: return reply(CommandOutcome::success(result.text.empty() ? text : result.text));
      case Kind::cleared: return reply(CommandOutcome::success(nullptr));
      case Kind::taken: return reply(CommandOutcome::failure(text + " is taken by another program"));
      case Kind::refused: return reply(CommandOutcome::failure(result.text));
    }
  });
}

}  // namespace kesto
