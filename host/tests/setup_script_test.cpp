// The bundled setup script, run through the real runner against temporary home folders.
#include <gtest/gtest.h>

#include "setup_runner.h"
#include "setup_state.h"
#include "test_support.h"

namespace kesto {
namespace {

using testing::RecordedEvent;
using testing::RecordingSink;
using testing::ScopedEnv;
using testing::TempDir;

namespace fs = std::filesystem;

const fs::path kResources = KESTO_RESOURCES;

std::vector<RecordedEvent> run_bundled_setup(const fs::path& home, const fs::path& core = kResources / "core") {
  const ScopedEnv home_env("HOME", home.string());
  const ScopedEnv pause("KESTO_SETUP_PAUSE", "0");
  RecordingSink sink;
  run_setup_script({"/bin/bash", kResources / "setup.sh", core}, sink);
  return sink.events();
}

void expect_installed(const std::vector<RecordedEvent>& events, const fs::path& home) {
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.back().first, "setup:done");
  for (const RecordedEvent& event : events) EXPECT_NE(event.first, "setup:failed") << event.second;
  EXPECT_EQ(setup_state_in(home), "installed");
}

TEST(BundledSetup, InstallsWithRisingProgress) {
  TempDir home;
  const std::vector<RecordedEvent> events = run_bundled_setup(home.path());
  expect_installed(events, home.path());
  int last = -1;
  for (const RecordedEvent& event : events) {
    if (event.first != "setup:progress") continue;
    EXPECT_GT(event.second["percent"].get<int>(), last);
    EXPECT_FALSE(event.second["message"].get<std::string>().empty());
    last = event.second["percent"].get<int>();
  }
  EXPECT_EQ(last, 100);
  EXPECT_NE(fs::status(home.path() / ".local/bin/hermes").permissions() & fs::perms::owner_exec, fs::perms::none);
}

TEST(BundledSetup, RunsAgainOverACompleteInstall) {
  TempDir home;
  run_bundled_setup(home.path());
  expect_installed(run_bundled_setup(home.path()), home.path());
}

TEST(BundledSetup, ContinuesAfterAnInterruptedRun) {
  TempDir home;
  run_bundled_setup(home.path());
  // What a run cut short while copying the skill leaves behind.
  const fs::path skill = home.path() / ".hermes/profiles/kesto/skills/kesto";
  fs::remove_all(skill);
  fs::remove_all(home.path() / ".hermes/profiles/kesto/plugins");
  home.write(".hermes/profiles/kesto/skills/kesto.partial/SKILL.md", "half");
  ASSERT_EQ(setup_state_in(home.path()), "missing");

  expect_installed(run_bundled_setup(home.path()), home.path());
  EXPECT_FALSE(fs::exists(skill.string() + ".partial"));
  EXPECT_TRUE(fs::exists(skill / "SKILL.md"));
}

TEST(BundledSetup, MissingCoreFolderFails) {
  TempDir home;
  const std::vector<RecordedEvent> events = run_bundled_setup(home.path(), home.path() / "no-core");
  ASSERT_GE(events.size(), 2u);
  EXPECT_EQ(events[events.size() - 2].first, "setup:failed");
  EXPECT_EQ(events.back(), RecordedEvent("setup:failed", Json(kStoppedEarly)));
  EXPECT_EQ(setup_state_in(home.path()), "missing");
}

}  // namespace
}  // namespace kesto
