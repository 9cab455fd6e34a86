// Any text the page sends as a call gets exactly one answer, {"ok": value} or {"error": text}, as
// valid JSON, from the commands as the window runs them but with a keyring, a talk-key grab and a
// setup start that only answer.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "commands.h"
#include "page_calls.h"

namespace {

using namespace kesto;

// Runs each input through answer_page_call with the real command handler behind it, and aborts
// when the answer breaks the expected shape. The stores defined here call done before they return,
// so a reply has arrived by the time the answers are counted. The environment sets no microphone
// and no notifier, and the permissions name none of their commands.
struct AnsweringSecrets final : SecretStore {
  void read(Done done) override { done(SecretResult::found("fuzz-key")); }
  void write(const std::string& key, Done done) override {
    // The command handler must refuse an empty key before it reaches the store.
    if (key.empty()) std::abort();
    done(SecretResult::done());
  }
  void erase(Done done) override { done(SecretResult::failed(kKeyringUnlockDeclined)); }
};

struct AnsweringTalkKey final : TalkKeyGrab {
  void set(std::optional<KeyCombination> combination, Done done) override {
    done(combination ? TalkKeyResult{TalkKeyResult::Kind::bound, ""} : TalkKeyResult{TalkKeyResult::Kind::cleared, ""});
  }
};

struct NoEvents final : EventSink {
  void emit(std::string_view, const Json&) noexcept override {}
};

const CommandHandler& handler() {
  // Built on the first call and shared by later inputs. The resource folder is always an error, so
  // run_setup has to fail before start_run, which aborts if it is reached.
  static const CommandHandler commands(
      CommandEnvironment{.resource_folder = [] { return PathOrError(std::string("no bundle while fuzzing")); },
                         .home_folder = [] { return std::string("/nonexistent/kesto-fuzz-home"); },
                         .start_run = [](SetupRun, std::shared_ptr<EventSink>) { std::abort(); },
                         .secrets = std::make_shared<AnsweringSecrets>(),
                         .talk_key = std::make_shared<AnsweringTalkKey>()},
      std::make_shared<NoEvents>());
  return commands;
}

const PagePermissions kPermissions{
    "main", {"setup_state", "run_setup", "secret_get", "secret_set", "secret_delete", "set_talk_key"}};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view call(reinterpret_cast<const char*>(data), size);
  int answers = 0;
  answer_page_call(
      OwnPages(), kPermissions, {"kesto://localhost/index.html", true}, call,
      [](std::string_view name, const Json& args, const CommandReply& reply) {
        return handler().handle(name, args, reply);
      },
      [&answers](const std::string& answer) {
        ++answers;
        // With exceptions off, invalid JSON parses to a discarded value, which is no object and so
        // fails the next check.
        const Json parsed = Json::parse(answer, nullptr, false);
        if (!parsed.is_object() || parsed.size() != 1) std::abort();
        if (!parsed.contains("ok") && !(parsed.contains("error") && parsed["error"].is_string())) std::abort();
      });
  // Counting catches both a call left without an answer and one answered twice.
  if (answers != 1) std::abort();
  return 0;
}
