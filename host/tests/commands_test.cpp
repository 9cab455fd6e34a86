/*
 * Runs CommandHandler against fakes and checks both what the page is answered and what reached the
 * services. Harness builds the handler's environment from its fields; the fakes record each
 * request and then answer at once or hold the callback. A test sets the harness up, makes a
 * handler, sends a command through answer() or handle(), and reads the records afterwards through
 * the shared fakes. The keyring and talk key commands are mostly covered by tables of ServiceCase
 * rows.
 */
#include "commands.h"

#include <gtest/gtest.h>

#include <functional>
#include <tuple>

#include "setup_state.h"
#include "test_support.h"

namespace kesto {
namespace {

using testing::RecordingSink;
using testing::TempDir;

// Answers at once with `result` when set, else holds the answer for later; records what it was asked.
template <typename Result>
struct AnswerOrHold {
  std::optional<Result> result;
  std::vector<std::string> asked;
  // Keeps one callback: a second request held before the first was answered would replace it.
  std::function<void(Result)> held;

  void answer(std::string what, std::function<void(Result)> done) {
    // Recorded before the callback runs, so the request is on record whatever the answer sets off.
    asked.push_back(std::move(what));
    if (result)
      done(*result);
    else
      held = std::move(done);
  }
};

// The key becomes part of the record, as in "write k-456", so a test sees the exact text that
// reached the store.
struct FakeSecrets final : SecretStore, AnswerOrHold<SecretResult> {
  void read(Done done) override { answer("read", std::move(done)); }
  void write(const std::string& key, Done done) override { answer("write " + key, std::move(done)); }
  void erase(Done done) override { answer("erase", std::move(done)); }
};

// Records the parsed combination in combination_text's spelling, and an empty one as "set none".
struct FakeTalkKey final : TalkKeyGrab, AnswerOrHold<TalkKeyResult> {
  void set(std::optional<KeyCombination> combination, Done done) override {
    answer("set " + (combination ? combination_text(*combination) : "none"), std::move(done));
  }
};

// The handler's functions point back to this object, so it must outlive the handlers it makes.
// `resources` and `home` are read when a command asks for them, but the two fakes are copied into
// the environment by handler(); a test that wants one of them null must clear it before that call.
struct Harness {
  // Holds either a folder or, when assigned a std::string, the error text of a failed lookup.
  PathOrError resources = std::filesystem::path("/bundle/Resources");
  std::string home;
  std::vector<SetupRun> started;
  std::shared_ptr<FakeSecrets> secrets = std::make_shared<FakeSecrets>();
  std::shared_ptr<FakeTalkKey> talk_key = std::make_shared<FakeTalkKey>();

  CommandHandler handler() {
    // Starting the setup only records the run, so no script is executed.
    CommandEnvironment environment{[this] { return resources; },
                                   [this] { return home; },
                                   [this](SetupRun run, std::shared_ptr<EventSink>) { started.push_back(run); },
                                   secrets,
                                   talk_key,
                                   nullptr,
                                   nullptr};
    return CommandHandler(std::move(environment), std::make_shared<RecordingSink>());
  }
};

// The outcome a command answered before handle() returned, if any.
std::optional<CommandOutcome> answer(const CommandHandler& handler, std::string_view name,
                                     const Json& args = Json::object()) {
  // The callback writes to this local, which is gone once the function returns. A command whose
  // answer is held must therefore go to handle() with storage that lives longer, as
  // AnswerWhenTheKeyringOrTheGrabDoes does.
  std::optional<CommandOutcome> outcome;
  const bool handled = handler.handle(name, args, [&outcome](CommandOutcome given) {
    EXPECT_FALSE(outcome) << "answered twice";
    outcome = std::move(given);
  });
  // A command that was not handled must not have answered. Handled without an outcome passes here,
  // so callers check the outcome themselves.
  EXPECT_TRUE(handled || !outcome);
  return outcome;
}

TEST(Commands, SetupStateAnswersFromHome) {
  TempDir home;
  Harness harness;
  harness.home = home.path().string();
  EXPECT_EQ(answer(harness.handler(), "setup_state")->value, Json("missing"));
  // The first answer came from an empty home. Bare folders at the checked paths are enough to turn
  // it into "installed".
  for (const auto& path : kInstallCheckPaths) std::filesystem::create_directories(home.path() / path);
  const std::optional<CommandOutcome> outcome = answer(harness.handler(), "setup_state");
  ASSERT_TRUE(outcome);
  EXPECT_TRUE(outcome->ok);
  EXPECT_EQ(outcome->value, Json("installed"));
}

// Both paths hang off the harness's folder: /bundle/Resources gives
// /bundle/Resources/resources/setup.sh for the script and /bundle/Resources/resources/core beside
// it.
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
  // The text after the colon is the error the folder lookup gave, passed on to the page.
  EXPECT_EQ(outcome->value, Json("Setup script missing from the app bundle: no executable path"));
  EXPECT_TRUE(harness.started.empty());
}

TEST(Commands, OtherNamesAreLeftToTheShell) {
  Harness harness;
  const CommandHandler handler = harness.handler();
  // Near misses of real commands: a capital letter, a trailing space, a hyphen for an underscore,
  // a plural. Names must match exactly, and an unknown one returns false without calling the
  // callback.
  for (const char* name :
       {"", "Setup_state", "setup_state ", "run-setup", "secret_list", "secret-get", "set_talk_keys", "quit"})
    EXPECT_FALSE(handler.handle(name, Json::object(), [](CommandOutcome) { ADD_FAILURE() << "answered"; })) << name;
  EXPECT_TRUE(harness.started.empty());
  EXPECT_TRUE(harness.secrets->asked.empty());
}

// A command of the keyring or the talk key: what it is asked, what the keyring or the grab answers,
// what the page is answered, and what reached them.
struct ServiceCase {
  const char* name;
  const char* command;
  const char* args;
  std::optional<SecretResult> secret;                    // what the keyring answers
  const char* answer;                                    // {"ok": ...} or {"error": ...}
  const char* asked;                                     // what reached the keyring or the grab, or nothing
  std::optional<TalkKeyResult> talk_key = std::nullopt;  // what the grab answers
  // GoogleTest finds this function by argument lookup and prints the row's name in failures
  // instead of its raw bytes.
  friend void PrintTo(const ServiceCase& c, std::ostream* os) { *os << c.name; }
};

class ServiceCommand : public ::testing::TestWithParam<ServiceCase> {};

TEST_P(ServiceCommand, ReachesItsServiceAndAnswersWhatItDid) {
  const ServiceCase& c = GetParam();
  Harness harness;
  // A row without a result leaves the fake holding the callback. If such a command reached its
  // service after all, no outcome would come back and the assertion below would fail.
  harness.secrets->result = c.secret;
  harness.talk_key->result = c.talk_key;
  const std::optional<CommandOutcome> outcome = answer(harness.handler(), c.command, Json::parse(c.args));
  ASSERT_TRUE(outcome);
  // Wrapping the value under "ok" or "error" checks success and content in one comparison: a
  // failure with the text "x" becomes {"error":"x"}, which cannot equal {"ok":"x"}.
  EXPECT_EQ(Json({{outcome->ok ? "ok" : "error", outcome->value}}), Json::parse(c.answer));
  // The records of both services are joined, so a command that reached the wrong one, or both,
  // fails too. A null `asked` demands that neither was reached.
  std::vector<std::string> asked = harness.secrets->asked;
  asked.insert(asked.end(), harness.talk_key->asked.begin(), harness.talk_key->asked.end());
  EXPECT_EQ(asked, c.asked ? std::vector<std::string>{c.asked} : std::vector<std::string>{});
}

// Rows with a null `asked` show that a bad key is turned down before the keyring is involved. In
// "set_nul" the raw literal leaves the escape to the JSON parser, which makes the key k-4, a NUL
// and then 6. The closing function names the tests, so row names must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Keyring, ServiceCommand,
    ::testing::Values(
        ServiceCase{"get_found", "secret_get", "{}", SecretResult::found("k-123"), R"({"ok":"k-123"})", "read"},
        ServiceCase{"get_none_stored", "secret_get", "{}", SecretResult::found(std::nullopt), R"({"ok":null})", "read"},
        // A name from the page changes nothing: there is one entry.
        ServiceCase{"get_ignores_names", "secret_get", R"({"name":"other"})", SecretResult::found("k-123"),
                    R"({"ok":"k-123"})", "read"},
        ServiceCase{"get_fails", "secret_get", "{}", SecretResult::failed("System keyring unavailable: locked"),
                    R"({"error":"System keyring unavailable: locked"})", "read"},
        ServiceCase{"set", "secret_set", R"({"key":"k-456"})", SecretResult::done(), R"({"ok":null})", "write k-456"},
        ServiceCase{"set_fails", "secret_set", R"({"key":"k-456"})", SecretResult::failed("System keyring unavailable"),
                    R"({"error":"System keyring unavailable"})", "write k-456"},
        ServiceCase{"set_empty", "secret_set", R"({"key":""})", std::nullopt,
                    R"({"error":"The API key is a text that is not empty"})", nullptr},
        ServiceCase{"set_not_text", "secret_set", R"({"key":42})", std::nullopt,
                    R"({"error":"The API key is a text that is not empty"})", nullptr},
        ServiceCase{"set_no_key", "secret_set", R"([])", std::nullopt,
                    R"({"error":"The API key is a text that is not empty"})", nullptr},
        // The keyring would keep such a key cut short at its NUL, or with a line the page never sends.
        ServiceCase{"set_nul", "secret_set", R"({"key":"k-4\u00006"})", std::nullopt,
                    R"({"error":"The API key cannot hold a line break or a NUL character"})", nullptr},
        ServiceCase{"set_line_feed", "secret_set", R"({"key":"k-456\n"})", std::nullopt,
                    R"({"error":"The API key cannot hold a line break or a NUL character"})", nullptr},
        ServiceCase{"set_carriage_return", "secret_set", R"({"key":"k\r456"})", std::nullopt,
                    R"({"error":"The API key cannot hold a line break or a NUL character"})", nullptr},
        ServiceCase{"delete", "secret_delete", "{}", SecretResult::done(), R"({"ok":null})", "erase"},
        ServiceCase{"delete_fails", "secret_delete", "{}", SecretResult::failed("System keyring unavailable"),
                    R"({"error":"System keyring unavailable"})", "erase"}),
    [](const ::testing::TestParamInfo<ServiceCase>& case_info) { return case_info.param.name; });

TEST(Commands, SecretCommandsWithoutAKeyring) {
  Harness harness;
  // Cleared before handler() copies the pointer.
  harness.secrets = nullptr;
  const CommandHandler handler = harness.handler();
  for (const char* name : {"secret_get", "secret_set", "secret_delete"}) {
    // The key is a valid one, so secret_set fails for want of a keyring and not in its check of
    // the key.
    const std::optional<CommandOutcome> outcome = answer(handler, name, Json({{"key", "k-789"}}));
    ASSERT_TRUE(outcome) << name;
    EXPECT_FALSE(outcome->ok) << name;
    EXPECT_EQ(outcome->value, Json(kNoKeyring)) << name;
  }
}

using Kind = TalkKeyResult::Kind;
// The first row shows the spelling being normalised: "alt + ctrl + space" reaches the grab, and is
// answered, as Ctrl+Alt+Space. When the grab names a trigger of its own, as with Logo+T, the page
// gets that name instead. A refusal passes the grab's text on, while "taken" builds its message
// from the combination. The last two rows fail before the grab is asked.
INSTANTIATE_TEST_SUITE_P(
    TalkKey, ServiceCommand,
    ::testing::Values(ServiceCase{"bound", "set_talk_key", R"({"combination":"alt + ctrl + space"})", std::nullopt,
                                  R"({"ok":"Ctrl+Alt+Space"})", "set Ctrl+Alt+Space", TalkKeyResult{Kind::bound, ""}},
                      ServiceCase{"bound_as_the_desktop_names_it", "set_talk_key", R"({"combination":"Super+T"})",
                                  std::nullopt, R"({"ok":"Logo+T"})", "set Super+T",
                                  TalkKeyResult{Kind::bound, "Logo+T"}},
                      ServiceCase{"let_go", "set_talk_key", R"({"combination":null})", std::nullopt, R"({"ok":null})",
                                  "set none", TalkKeyResult{Kind::cleared, ""}},
                      ServiceCase{"no_member_lets_go", "set_talk_key", R"({})", std::nullopt, R"({"ok":null})",
                                  "set none", TalkKeyResult{Kind::cleared, ""}},
                      ServiceCase{"taken", "set_talk_key", R"({"combination":"Ctrl+Alt+Space"})", std::nullopt,
                                  R"({"error":"Ctrl+Alt+Space is taken by another program"})", "set Ctrl+Alt+Space",
                                  TalkKeyResult{Kind::taken, ""}},
                      ServiceCase{"refused", "set_talk_key", R"({"combination":"F9"})", std::nullopt,
                                  R"({"error":"No global shortcuts here"})", "set F9",
                                  TalkKeyResult{Kind::refused, "No global shortcuts here"}},
                      ServiceCase{"not_a_combination", "set_talk_key", R"({"combination":"Ctrl+Hyper"})", std::nullopt,
                                  R"({"error":"Unknown key \"Hyper\""})", nullptr, std::nullopt},
                      ServiceCase{"not_text", "set_talk_key", R"({"combination":5})", std::nullopt,
                                  R"({"error":"The talk key is a key combination as text, or null to let go"})",
                                  nullptr, std::nullopt}),
    [](const ::testing::TestParamInfo<ServiceCase>& case_info) { return case_info.param.name; });

// The keyring and the desktop may answer after the call has returned; the page is answered then.
TEST(Commands, AnswerWhenTheKeyringOrTheGrabDoes) {
  // No results are set, so both fakes hold their callbacks.
  Harness harness;
  const CommandHandler handler = harness.handler();
  // Each row has the command, its arguments, a function that delivers the held answer, and the
  // value the page should then get.
  const std::vector<std::tuple<const char*, Json, std::function<void()>, Json>> cases{
      {"secret_get", Json::object(), [&] { harness.secrets->held(SecretResult::found("late")); }, Json("late")},
      {"set_talk_key", Json({{"combination", "Ctrl+F5"}}),
       [&] {
         harness.talk_key->held(TalkKeyResult{Kind::bound, ""});
       },
       Json("Ctrl+F5")},
  };
  for (const auto& [name, args, arrive, expected] : cases) {
    // A list, not an optional, so that a second answer would be counted.
    std::vector<CommandOutcome> outcomes;
    // The command counts as handled although its answer is still to come.
    ASSERT_TRUE(
        handler.handle(name, args, [&outcomes](CommandOutcome outcome) { outcomes.push_back(std::move(outcome)); }));
    EXPECT_TRUE(outcomes.empty()) << name;
    arrive();
    ASSERT_EQ(outcomes.size(), 1u) << name;
    EXPECT_EQ(outcomes[0].value, expected) << name;
  }
}

TEST(Commands, SetTalkKeyWithoutAPlatformGrab) {
  Harness harness;
  harness.talk_key = nullptr;
  const CommandHandler handler = harness.handler();
  EXPECT_EQ(answer(handler, "set_talk_key", Json({{"combination", "Ctrl+Alt+Space"}}))->value,
            Json(kTalkKeyUnavailable));
  // Letting go succeeds even without a grab, as there is nothing to release; only asking for a
  // combination is an error.
  const std::optional<CommandOutcome> let_go = answer(handler, "set_talk_key", Json({{"combination", nullptr}}));
  EXPECT_TRUE(let_go->ok);
  EXPECT_TRUE(let_go->value.is_null());
}

}  // namespace
}  // namespace kesto
