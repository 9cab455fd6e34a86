#include "commands.h"

#include <gtest/gtest.h>

#include "setup_state.h"
#include "test_support.h"

namespace kesto {
namespace {

using testing::RecordingSink;
using testing::TempDir;

struct Harness {
  PathOrError resources = std::filesystem::path("/bundle/Resources");
  std::string home;
  std::vector<SetupRun> started;

  CommandHandler handler() {
    CommandEnvironment environment{[this] { return resources; }, [this] { return home; },
                                   [this](SetupRun run, std::shared_ptr<EventSink>) { started.push_back(run); }};
    return CommandHandler(std::move(environment), std::make_shared<RecordingSink>());
  }
};

TEST(Commands, SetupStateAnswersFromHome) {
  TempDir home;
  Harness harness;
  harness.home = home.path().string();
  EXPECT_EQ(harness.handler().handle("setup_state", Json::object())->value, Json("missing"));
  for (const auto& path : kInstallCheckPaths) std::filesystem::create_directories(home.path() / path);
  const std::optional<CommandOutcome> outcome = harness.handler().handle("setup_state", Json::object());
  ASSERT_TRUE(outcome);
  EXPECT_TRUE(outcome->ok);
  EXPECT_EQ(outcome->value, Json("installed"));
}

TEST(Commands, RunSetupStartsTheBundledScriptWithTheCoreFolder) {
  Harness harness;
  const std::optional<CommandOutcome> outcome = harness.handler().handle("run_setup", Json::object());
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
  const std::optional<CommandOutcome> outcome = harness.handler().handle("run_setup", Json::object());
  ASSERT_TRUE(outcome);
  EXPECT_FALSE(outcome->ok);
  EXPECT_EQ(outcome->value, Json("Setup script missing from the app bundle: no executable path"));
  EXPECT_TRUE(harness.started.empty());
}

TEST(Commands, OtherNamesAreLeftToTheShell) {
  Harness harness;
  const CommandHandler handler = harness.handler();
  for (const char* name : {"", "Setup_state", "setup_state ", "run-setup", "quit"})
    EXPECT_FALSE(handler.handle(name, Json::object())) << name;
  EXPECT_TRUE(harness.started.empty());
}

}  // namespace
}  // namespace kesto
