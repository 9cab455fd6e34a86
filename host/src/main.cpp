/*
 * Wires the program together and runs it. The shell comes first, because the talk key, the
 * notifier and the event sink for the microphone and the commands are taken from it; the
 * application context is then built through run_on_startup_thread and handed to the shell's run.
 */
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "app_context.h"
#include "commands.h"
#include "fatal.h"
#include "microphone.h"
#include "microphone_gst.h"
#include "secret_store_libsecret.h"
#include "shell.h"
#include "startup_thread.h"

int main() {
  using namespace kesto;
  std::unique_ptr<Shell> shell = create_shell();
  CommandEnvironment environment = default_command_environment();
  environment.secrets = create_libsecret_store();
  environment.talk_key = shell->talk_key();
  environment.notifier = shell->notifier();
  environment.microphone =
      std::make_shared<Microphone>(create_gstreamer_audio_source(), shell->events(), main_loop_schedule());
  // Must come before the next statement, which moves environment and its microphone pointer away.
  shell->listen_to_presses(environment.microphone);
  shell->register_commands(std::make_unique<CommandHandler>(std::move(environment), shell->events()));

  // Declared out here because the lambda fills it by reference and run uses it afterwards.
  std::optional<AppContext> context;
  run_on_startup_thread([&context] {
    try {
      context.emplace(build_app_context(embedded_assets()));
    } catch (const std::exception& error) {
      fatal_exit(std::string("the generated application context failed during its creation: ") + error.what());
    } catch (...) {
      fatal_exit("the generated application context failed during its creation");
    }
  });

  try {
    shell->run(*context);
  } catch (const std::exception& error) {
    fatal_exit(std::string("error while running the application: ") + error.what());
  }
  return 0;
}
