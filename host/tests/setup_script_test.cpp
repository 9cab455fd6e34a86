// The bundled setup script, run through the real runner against temporary home folders.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>
#include <map>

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

// Set by the build; setup.sh and the core folder are looked up below it.
const fs::path kResources = KESTO_RESOURCES;

std::vector<RecordedEvent> run_bundled_setup(const fs::path& home, const fs::path& core = kResources / "core") {
  // The script inherits HOME from this process, so the temporary home has to be in place before
  // the run starts; the guard holds it until the events are returned.
  const ScopedEnv home_env("HOME", home.string());
  RecordingSink sink;
  run_setup_script({"/bin/bash", kResources / "setup.sh", core}, sink);
  return sink.events();
}

// A run counts as installed only when its last event is done, no failure came at any point and the
// state check, which looks at the home tree itself, agrees. The ASSERT leaves this helper only,
// not the calling test.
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
  // Starts below zero so that a first step of 0 percent passes; from then on each percent must be
  // strictly higher than the one before, and the last must be 100.
  int last = -1;
  for (const RecordedEvent& event : events) {
    if (event.first != "setup:progress") continue;
    EXPECT_GT(event.second["percent"].get<int>(), last);
    EXPECT_FALSE(event.second["message"].get<std::string>().empty());
    last = event.second["percent"].get<int>();
  }
  EXPECT_EQ(last, 100);
  // The state check is content with any entry at this path, so the execute bit is checked
  // separately.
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
  // With skill and plugins gone but the command still there, the state falls back to missing,
  // while the leftover partial folder holds a stale file that the next run must cope with.
  fs::remove_all(skill);
  fs::remove_all(home.path() / ".hermes/profiles/kesto/plugins");
  home.write(".hermes/profiles/kesto/skills/kesto.partial/SKILL.md", "half");
  ASSERT_EQ(setup_state_in(home.path()), "missing");

  expect_installed(run_bundled_setup(home.path()), home.path());
  // The partial folder must be gone and the skill must stand under its final name.
  EXPECT_FALSE(fs::exists(skill.string() + ".partial"));
  EXPECT_TRUE(fs::exists(skill / "SKILL.md"));
}

// Every entry under a folder, links unfollowed: its kind, permissions, link target or bytes.
std::map<std::string, std::string> tree_of(const fs::path& root) {
  // Keyed by relative path, so two snapshots compare equal whatever order the folders are listed
  // in, and trees under different roots can be compared.
  std::map<std::string, std::string> tree;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
    // Describes a link itself, not what it points to, so a link replaced by a copy of its target
    // shows up as a change.
    const fs::file_status status = entry.symlink_status();
    // Folders get their kind and permissions only, yet they still have an entry, so a new empty
    // folder is noticed too.
    std::string description = std::to_string(static_cast<int>(status.type())) + " " +
                              std::to_string(static_cast<int>(status.permissions())) + " ";
    if (fs::is_symlink(status))
      description += fs::read_symlink(entry.path()).string();
    else if (fs::is_regular_file(status))
      description += (std::stringstream() << std::ifstream(entry.path(), std::ios::binary).rdbuf()).str();
    tree[fs::relative(entry.path(), root).string()] = description;
  }
  return tree;
}

std::string last_step(const std::vector<RecordedEvent>& events) {
  // Searches from the back, since the done event follows the last step; empty when there was no
  // step at all.
  for (auto event = events.rbegin(); event != events.rend(); ++event)
    if (event->first == "setup:progress") return event->second["message"].get<std::string>();
  return {};
}

// The user's own engine, in the forms it may take: a program setup could not run, a script, a link.
struct ForeignEngine {
  const char* name;
  // A function rather than ready data, because the temporary home does not exist yet when the
  // table of cases is built. Lambdas without captures convert to it.
  void (*make)(const TempDir& home);
};

class WithForeignEngine : public ::testing::TestWithParam<ForeignEngine> {};

TEST_P(WithForeignEngine, InstallsBesideItAndLeavesItAsItWas) {
  TempDir home;
  GetParam().make(home);
  const fs::path local = home.path() / ".local";
  // Taken after the engine is made and before the first run; it covers all of .local, so a file
  // added beside the engine counts as a change as well.
  const std::map<std::string, std::string> before = tree_of(local);

  // The second run meets a home where the profile is already installed and must still treat the
  // command as the user's own.
  for (int run = 0; run < 2; ++run) {
    const std::vector<RecordedEvent> events = run_bundled_setup(home.path());
    expect_installed(events, home.path());
    EXPECT_EQ(last_step(events), "Installed beside your own hermes command, which was left as it was");
    EXPECT_EQ(tree_of(local), before);
  }
  const fs::path profile = home.path() / ".hermes/profiles/kesto";
  // The skill and the plugin go into the profile even though the command was not placed.
  EXPECT_TRUE(fs::exists(profile / "skills/kesto/SKILL.md"));
  EXPECT_TRUE(fs::exists(profile / "plugins/kesto_business/plugin.yaml"));
}

INSTANTIATE_TEST_SUITE_P(BundledSetup, WithForeignEngine,
                         ::testing::Values(ForeignEngine{"program",
                                                         [](const TempDir& home) {
                                                           // The length is given because the bytes hold a zero,
                                                           // where a plain C string would end. The literal is
                                                           // split after \x7f because the E that follows would
                                                           // otherwise be read as another hex digit.
                                                           const fs::path engine = home.write(
                                                               ".local/bin/hermes", std::string("\x7f"
                                                                                                "ELF\0\1engine",
                                                                                                11));
                                                           // Group read is added so that the permissions differ
                                                           // from the script case; tree_of() records them, so a
                                                           // reset would show.
                                                           fs::permissions(
                                                               engine, fs::perms::owner_all | fs::perms::group_read);
                                                         }},
                                           ForeignEngine{"script",
                                                         [](const TempDir& home) {
                                                           const fs::path engine =
                                                               home.write(".local/bin/hermes",
                                                                          "#!/bin/sh\necho real engine\nexit 3\n");
                                                           fs::permissions(engine, fs::perms::owner_all);
                                                         }},
                                           ForeignEngine{"link",
                                                         [](const TempDir& home) {
                                                           // The target lies outside .local, so the snapshot
                                                           // holds the link and the path it points to, not the
                                                           // target's bytes.
                                                           home.write("opt/engine/hermes", "#!/bin/sh\n");
                                                           // create_symlink does not make missing parent
                                                           // folders.
                                                           fs::create_directories(home.path() / ".local/bin");
                                                           fs::create_symlink(home.path() / "opt/engine/hermes",
                                                                              home.path() / ".local/bin/hermes");
                                                         }}),
                         [](const ::testing::TestParamInfo<ForeignEngine>& case_info) { return case_info.param.name; });

TEST(BundledSetup, UpdatesTheCommandItPlacedItself) {
  TempDir home, older;
  fs::copy(kResources / "core", older.path() / "core", fs::copy_options::recursive);
  // One appended line makes the command's bytes differ from the current bundle, while it is still
  // a command that setup placed.
  std::ofstream(older.path() / "core/bin/hermes", std::ios::app) << "# an older bundle's copy\n";
  expect_installed(run_bundled_setup(home.path(), older.path() / "core"), home.path());

  // Now from the current bundle. Unlike the user's own engine above, this command must be
  // replaced, and the last step is the plain "Installed".
  const std::vector<RecordedEvent> events = run_bundled_setup(home.path());
  expect_installed(events, home.path());
  EXPECT_EQ(last_step(events), "Installed");
  // Compares kind, permissions and bytes with the bundled file.
  EXPECT_EQ(tree_of(home.path() / ".local/bin")["hermes"], tree_of(kResources / "core/bin")["hermes"]);
}

// What stands where setup needs the other kind of entry, named in the failure; nothing moves.
struct InTheWay {
  const char* name;
  const char* path;
  bool folder;  // a folder where a file belongs, else a file where a folder belongs
};

class WithSomethingInTheWay : public ::testing::TestWithParam<InTheWay> {};

TEST_P(WithSomethingInTheWay, FailsNamingThePathAndMovesNothing) {
  TempDir home;
  const InTheWay& c = GetParam();
  // Writing keep.txt below the path turns the path into a folder; writing to the path makes it a
  // file. For "command" this gives .local/bin/hermes/keep.txt, so the command's place is taken by
  // a folder.
  c.folder ? home.write(std::string(c.path) + "/keep.txt", "mine") : home.write(c.path, "mine");
  const std::map<std::string, std::string> before = tree_of(home.path());

  const std::vector<RecordedEvent> events = run_bundled_setup(home.path());
  ASSERT_GE(events.size(), 2u);
  // The script's own failure is second to last, because its failing exit makes the runner add the
  // early stop after it.
  const RecordedEvent& failure = events[events.size() - 2];
  EXPECT_EQ(failure.first, "setup:failed");
  const std::string expected = (home.path() / c.path).string() +
                               (c.folder ? " is a folder where setup needs a file. Move or rename that folder"
                                         : " is a file where setup needs a folder. Move or rename that file") +
                               ", then run setup again.";
  EXPECT_EQ(failure.second, Json(expected));
  // The whole home is compared, so setup must find the obstacle before it creates or moves
  // anything, even in places that are free.
  EXPECT_EQ(tree_of(home.path()), before);
}

INSTANTIATE_TEST_SUITE_P(BundledSetup, WithSomethingInTheWay,
                         ::testing::Values(InTheWay{"engine_folder", ".hermes", false},
                                           InTheWay{"skill", ".hermes/profiles/kesto/skills/kesto", false},
                                           InTheWay{"plugins", ".hermes/profiles/kesto/plugins", false},
                                           InTheWay{"bin", ".local/bin", false},
                                           InTheWay{"command", ".local/bin/hermes", true},
                                           InTheWay{"profile_file", ".hermes/profiles/kesto/profile.yaml", true}),
                         [](const ::testing::TestParamInfo<InTheWay>& case_info) { return case_info.param.name; });

TEST(BundledSetup, RefusesToRunBesideAnotherRun) {
  TempDir home;
  // The lock is taken on the home folder itself. Close-on-exec keeps the descriptor out of the
  // script, which would otherwise inherit it.
  const int held = ::open(home.path().c_str(), O_RDONLY | O_CLOEXEC);
  // An flock belongs to the open file, not to the user or process tree, so the script's own
  // attempt on the same folder is refused although this test is its parent.
  ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
  const std::vector<RecordedEvent> refused = run_bundled_setup(home.path());
  ::close(held);

  // The refusal and then the early stop for the failing exit.
  ASSERT_EQ(refused.size(), 2u);
  EXPECT_EQ(refused[0], RecordedEvent("setup:failed", Json("Setup is already running for this home folder. Wait for "
                                                           "it to finish, then try again.")));
  // A refused run leaves nothing behind, not even a lock file; once the descriptor is closed, the
  // same home installs normally.
  EXPECT_TRUE(fs::is_empty(home.path()));
  expect_installed(run_bundled_setup(home.path()), home.path());
}

// The script never waits unless a test asks it to: a sleep on the path would see any wait.
TEST(BundledSetup, NeverPausesOnItsOwn) {
  TempDir home, tools;
  const fs::path waits = tools.path() / "waits";
  // A replacement for sleep that notes its arguments in a file and returns at once. The file
  // appears with the first call, so its absence proves there was none.
  const fs::path sleep = tools.write("sleep", "#!/bin/sh\necho \"$*\" >>'" + waits.string() + "'\n");
  fs::permissions(sleep, fs::perms::owner_all);
  // Put in front of the existing PATH, so the script finds this sleep first and the other tools as
  // usual.
  const ScopedEnv path("PATH", tools.path().string() + ":" + std::getenv("PATH"));
  expect_installed(run_bundled_setup(home.path()), home.path());
  EXPECT_FALSE(fs::exists(waits));
}

TEST(BundledSetup, ResumesAfterARunThatWasKilled) {
  TempDir home;
  // Slowed down so that the kill lands while the pieces go in place. Reading its output to the end
  // waits, as the runner does, for whatever the killed script had started.
  const std::string killed_run = "HOME='" + home.path().string() + "' KESTO_SETUP_PAUSE=0.3 timeout -s KILL 0.8 " +
                                 "/bin/bash '" + (kResources / "setup.sh").string() + "' '" +
                                 (kResources / "core").string() + "' | cat >/dev/null";
  ASSERT_EQ(std::system(killed_run.c_str()), 0);
  // Makes sure the kill came before the install was complete; otherwise the next run would have
  // nothing to resume.
  ASSERT_EQ(setup_state_in(home.path()), "missing");
  expect_installed(run_bundled_setup(home.path()), home.path());
}

TEST(BundledSetup, MissingCoreFolderFails) {
  TempDir home;
  const std::vector<RecordedEvent> events = run_bundled_setup(home.path(), home.path() / "no-core");
  ASSERT_GE(events.size(), 2u);
  // Only the kind of the script's own failure is checked, not its text; the early stop follows it.
  EXPECT_EQ(events[events.size() - 2].first, "setup:failed");
  EXPECT_EQ(events.back(), RecordedEvent("setup:failed", Json(kStoppedEarly)));
  EXPECT_EQ(setup_state_in(home.path()), "missing");
}

}  // namespace
}  // namespace kesto
