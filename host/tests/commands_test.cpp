#include "commands.h"

#include <gtest/gtest.h>

#include "setup_state.h"
#include "test_support.h"

namespace kesto {
namespace {

using testing::RecordingSink;
using testing::TempDir;

// Answers at once with `result` when set, else holds the answer for later; records what it was asked.
struct FakeSecrets final : SecretStore {
  std::optional<SecretResult> result;
  std::vector<std::string> asked;
  Done held;

  void read(Done done) override { answer("read", std::move(done)); }
  void write(const std::string& key, Done done) override { answer("write " + key, std::move(done)); }
  void erase(Done done) override { answer("erase", std::move(done)); }

  void answer(std::string what, Done done) {
    asked.push_back(std::move(what));
    if (result)
      done(*result);
    else
      held = std::move(done);
  }
};

struct Harness {
  PathOrError resources = std::filesystem::path("/bundle/Resources");
  std::string home;
  std::vector<SetupRun> started;
  std::shared_ptr<FakeSecrets> secrets = std::make_shared<FakeSecrets>();

  CommandHandler handler() {
    CommandEnvironment environment{[this] { return resources; }, [this] { return home; },
                                   [this](SetupRun run, std::shared_ptr<EventSink>) { started.push_back(run); },
                                   secrets};
    return CommandHandler(std::move(environment), std::make_shared<RecordingSink>());
  }
};

// The outcome a command answered before handle() returned, if any.
std::optional<CommandOutcome> answer(const CommandHandler& handler, std::string_view name,
                                     const Json& args = Json::object()) {
  std::optional<CommandOutcome> outcome;
  const bool handled = handler.handle(name, args, [&outcome](CommandOutcome given) {
    EXPECT_FALSE(outcome) << "answered twice";
    outcome = std::move(given);
  });
  EXPECT_TRUE(handled || !outcome);
  return outcome;
}

TEST(Commands, SetupStateAnswersFromHome) {
  TempDir home;
  Harness harness;
  harness.home = home.path().string();
  EXPECT_EQ(answer(harness.handler(), "setup_state")->value, Json("missing"));
  for (const auto& path : kInstallCheckPaths) std::filesystem::create_directories(home.path() / path);
  const std::optional<CommandOutcome> outcome = answer(harness.handler(), "setup_state");
  ASSERT_TRUE(outcome);
  EXPECT_TRUE(outcome->ok);
  EXPECT_EQ(outcome->value, Json("installed"));
}

TEST(Commands, RunSetupStartsTheBundledScriptWithTheCoreFolder) {
  Harness harness;
  const std::optional<CommandOutcome> outcome = answer(harness.handler(), "run_setup");
  ASSERT_TRUE(outcome);
  EXPECT_TRUE(outcome->ok);
  EXPECT_TRUE(outcome->value.is_null());
  ASSERT_EQ(harness.started.size(), 1u);
  EXPECT_EQ(harness.started[0].shell, "/bin/bash");
  EXPECT_EQ(harness.started[0].script, "/bundle/Resources/resources/setup.sh");
  EXPECT_EQ(harness.started[0].core, "/bundle/Resources/resources/core");
}

TEST(Commands, RunSetupFailsWhenTheResourceFolderIsUnknown) {
  Harness harness;
  harness.resources = std::string("no executable path");
  const std::optional<CommandOutcome> outcome = answer(harness.handler(), "run_setup");
  ASSERT_TRUE(outcome);
  EXPECT_FALSE(outcome->ok);
  EXPECT_EQ(outcome->value, Json("Setup script missing from the app bundle: no executable path"));
  EXPECT_TRUE(harness.started.empty());
}

TEST(Commands, OtherNamesAreLeftToTheShell) {
  Harness harness;
  const CommandHandler handler = harness.handler();
  for (const char* name : {"", "Setup_state", "setup_state ", "run-setup", "secret_list", "secret-get", "quit"})
    EXPECT_FALSE(handler.handle(name, Json::object(), [](CommandOutcome) { ADD_FAILURE() << "answered"; })) << name;
  EXPECT_TRUE(harness.started.empty());
  EXPECT_TRUE(harness.secrets->asked.empty());
}

struct SecretCase {
  const char* name;
  const char* command;
  const char* args;
  std::optional<SecretResult> result;  // what the keyring answers
  const char* answer;                  // {"ok": ...} or {"error": ...}
  const char* asked;                   // what reached the keyring, or nothing
  friend void PrintTo(const SecretCase& c, std::ostream* os) { *os << c.name; }
};

class SecretCommand : public ::testing::TestWithParam<SecretCase> {};

TEST_P(SecretCommand, ReachesTheOneKeyringEntryAndAnswersWhatItDid) {
  const SecretCase& c = GetParam();
  Harness harness;
  harness.secrets->result = c.result;
  const std::optional<CommandOutcome> outcome = answer(harness.handler(), c.command, Json::parse(c.args));
  ASSERT_TRUE(outcome);
  EXPECT_EQ(Json({{outcome->ok ? "ok" : "error", outcome->value}}), Json::parse(c.answer));
  if (c.asked)
    EXPECT_EQ(harness.secrets->asked, std::vector<std::string>{c.asked});
  else
    EXPECT_TRUE(harness.secrets->asked.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SecretCommand,
    ::testing::Values(
        SecretCase{"get_found", "secret_get", "{}", SecretResult::found("k-123"), R"({"ok":"k-123"})", "read"},
        SecretCase{"get_none_stored", "secret_get", "{}", SecretResult::found(std::nullopt), R"({"ok":null})",
                   "read"},
        // A name from the page changes nothing: there is one entry.
        SecretCase{"get_ignores_names", "secret_get", R"({"name":"other"})", SecretResult::found("k-123"),
                   R"({"ok":"k-123"})", "read"},
        SecretCase{"get_fails", "secret_get", "{}", SecretResult::failed("System keyring unavailable: locked"),
                   R"({"error":"System keyring unavailable: locked"})", "read"},
        SecretCase{"set", "secret_set", R"({"key":"k-456"})", SecretResult::done(), R"({"ok":null})", "write k-456"},
        SecretCase{"set_fails", "secret_set", R"({"key":"k-456"})", SecretResult::failed("System keyring unavailable"),
                   R"({"error":"System keyring unavailable"})", "write k-456"},
        SecretCase{"set_empty", "secret_set", R"({"key":""})", std::nullopt,
                   R"({"error":"The API key is a text that is not empty"})", nullptr},
        SecretCase{"set_not_text", "secret_set", R"({"key":42})", std::nullopt,
                   R"({"error":"The API key is a text that is not empty"})", nullptr},
        SecretCase{"set_no_key", "secret_set", R"([])", std::nullopt,
                   R"({"error":"The API key is a text that is not empty"})", nullptr},
        SecretCase{"delete", "secret_delete", "{}", SecretResult::done(), R"({"ok":null})", "erase"},
        SecretCase{"delete_fails", "secret_delete", "{}", SecretResult::failed("System keyring unavailable"),
                   R"({"error":"System keyring unavailable"})", "erase"}),
    [](const ::testing::TestParamInfo<SecretCase>& case_info) { return case_info.param.name; });

TEST(Commands, SecretGetAnswersWhenTheKeyringDoes) {
  Harness harness;
  std::vector<CommandOutcome> outcomes;
  ASSERT_TRUE(harness.handler().handle("secret_get", Json::object(),
                                       [&outcomes](CommandOutcome outcome) { outcomes.push_back(std::move(outcome)); }));
  EXPECT_TRUE(outcomes.empty());
  harness.secrets->held(SecretResult::found("late"));
  ASSERT_EQ(outcomes.size(), 1u);
  EXPECT_EQ(outcomes[0].value, Json("late"));
}

TEST(Commands, SecretCommandsWithoutAKeyring) {
  Harness harness;
  harness.secrets = nullptr;
  const CommandHandler handler = harness.handler();
  for (const char* name : {"secret_get", "secret_set", "secret_delete"}) {
    const std::optional<CommandOutcome> outcome = answer(handler, name, Json({{"key", "k-789"}}));
    ASSERT_TRUE(outcome) << name;
    EXPECT_FALSE(outcome->ok) << name;
    EXPECT_EQ(outcome->value, Json(kNoKeyring)) << name;
  }
}

}  // namespace
}  // namespace kesto
