#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "bundle_paths.h"
#include "event_sink.h"
#include "secret_store.h"
#include "setup_runner.h"
#include "talk_key.h"

namespace kesto {

class Microphone;
class Notifier;

// What a handled command answers: a JSON value, or an error text the page shows as it is.
struct CommandOutcome {
  bool ok;
  Json value;  // the result when ok, else the error text
  static CommandOutcome success(Json value) { return {true, std::move(value)}; }
  static CommandOutcome failure(std::string text) { return {false, Json(std::move(text))}; }
};

inline constexpr char kNoKeyring[] = "No system keyring on this platform";

// Receives a command's outcome, once; called on the main loop's thread.
using CommandReply = std::function<void(CommandOutcome)>;

struct CommandEnvironment {
  std::function<PathOrError()> resource_folder;
  std::function<std::string()> home_folder;
  std::function<void(SetupRun, std::shared_ptr<EventSink>)> start_run;
  std::shared_ptr<SecretStore> secrets;    // none where the platform has no keyring
  std::shared_ptr<TalkKeyGrab> talk_key;   // none where the platform has no global keys
  std::shared_ptr<Microphone> microphone;  // none where the platform cannot capture
  std::shared_ptr<Notifier> notifier;      // none where the desktop shows no notifications
};

CommandEnvironment default_command_environment();

// Answers the host commands by exact name through `reply`, at once or later; false, without a
// reply, for any other name, which the shell answers with its own unknown-command error.
class CommandHandler {
public:
  CommandHandler(CommandEnvironment environment, std::shared_ptr<EventSink> events)
      : environment_(std::move(environment)), events_(std::move(events)) {}

  bool handle(std::string_view name, const Json& args, const CommandReply& reply) const;

private:
  CommandOutcome setup_state() const;
  CommandOutcome run_setup() const;
  void secret_get(const CommandReply& reply) const;
  void secret_set(const Json& args, const CommandReply& reply) const;
  void secret_delete(const CommandReply& reply) const;
  void set_talk_key(const Json& args, const CommandReply& reply) const;

  CommandEnvironment environment_;
  std::shared_ptr<EventSink> events_;
};

}  // namespace kesto
