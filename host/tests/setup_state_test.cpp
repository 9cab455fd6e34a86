/*
 * Checks the answer "installed" or "missing" drawn from three paths below a home folder, and how
 * that folder is found from HOME. Each table case builds its tree with make() in a temporary home.
 * All three paths must exist, file or folder alike, and a link counts by its target. An empty home
 * folder makes the check relative to the working directory, which the last test shows by changing
 * both.
 */
#include "setup_state.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "test_support.h"

namespace kesto {
namespace {

using testing::ScopedEnv;
using testing::TempDir;

namespace fs = std::filesystem;

// Kept relative, since joining an absolute path to a home would discard the home.
const fs::path kHermes = ".local/bin/hermes";
const fs::path kSkill = ".hermes/profiles/kesto/skills/kesto";
const fs::path kPlugin = ".hermes/profiles/kesto/plugins/kesto_business";

enum class Entry { file, folder, link_to_file, dangling_link };

void make(const fs::path& home, const fs::path& relative, Entry kind) {
  const fs::path target = home / relative;
  fs::create_directories(target.parent_path());
  switch (kind) {
    case Entry::file: std::ofstream(target) << "x"; break;
    case Entry::folder: fs::create_directories(target); break;
    case Entry::link_to_file:
      // The name is fixed, so two links of this kind in one home would share a target.
      std::ofstream(home / "real") << "x";
      fs::create_symlink(home / "real", target);
      break;
    // Nothing creates "gone", so the link exists but leads nowhere.
    case Entry::dangling_link: fs::create_symlink(home / "gone", target); break;
  }
}

struct StateCase {
  const char* name;
  std::vector<std::pair<fs::path, Entry>> entries;
  const char* state;
  friend void PrintTo(const StateCase& c, std::ostream* os) { *os << c.name; }
};

class SetupStateIn : public ::testing::TestWithParam<StateCase> {};

TEST_P(SetupStateIn, AnswersFromTheHomeTree) {
  TempDir home;
  for (const auto& [path, kind] : GetParam().entries) make(home.path(), path, kind);
  EXPECT_EQ(setup_state_in(home.path()), GetParam().state);
}

INSTANTIATE_TEST_SUITE_P(
    Trees, SetupStateIn,
    ::testing::Values(StateCase{"empty_home", {}, "missing"},
                      StateCase{"all_three",
                                {{kHermes, Entry::file}, {kSkill, Entry::folder}, {kPlugin, Entry::folder}},
                                "installed"},
                      StateCase{"files_or_folders_alike",
                                {{kHermes, Entry::folder}, {kSkill, Entry::file}, {kPlugin, Entry::file}},
                                "installed"},
                      StateCase{"first_two_only", {{kHermes, Entry::file}, {kSkill, Entry::folder}}, "missing"},
                      StateCase{"last_two_only", {{kSkill, Entry::folder}, {kPlugin, Entry::folder}}, "missing"},
                      StateCase{"link_to_existing_file",
                                {{kHermes, Entry::link_to_file}, {kSkill, Entry::folder}, {kPlugin, Entry::folder}},
                                "installed"},
                      StateCase{"dangling_link",
                                {{kHermes, Entry::dangling_link}, {kSkill, Entry::folder}, {kPlugin, Entry::folder}},
                                "missing"}),
    [](const ::testing::TestParamInfo<StateCase>& case_info) { return case_info.param.name; });

// The working directory belongs to the whole process, so it must be put back before other tests
// run.
class ScopedWorkingDirectory {
public:
  // The old folder is stored before the change, as the initializer runs before the body.
  explicit ScopedWorkingDirectory(const fs::path& dir) : old_(fs::current_path()) { fs::current_path(dir); }
  ~ScopedWorkingDirectory() { fs::current_path(old_); }

private:
  fs::path old_;
};

TEST(HomeFolder, ComesFromHome) {
  const ScopedEnv home("HOME", "/home/someone");
  EXPECT_EQ(home_folder(), "/home/someone");
}

TEST(HomeFolder, EmptyWhenUnsetOrNotUtf8) {
  {
    // The inner scope restores HOME before the second guard sets it.
    const ScopedEnv home("HOME", std::nullopt);
    EXPECT_EQ(home_folder(), "");
  }
  // The byte 0xFF cannot occur in UTF-8.
  const ScopedEnv home("HOME", std::string("/home/\xFF"));
  EXPECT_EQ(home_folder(), "");
}

TEST(HomeFolder, UnsetHomeChecksRelativeToTheWorkingDirectory) {
  TempDir cwd;
  for (const fs::path& path : {kHermes, kSkill, kPlugin}) make(cwd.path(), path, Entry::folder);
  const ScopedEnv home("HOME", std::nullopt);
  // Declared after cwd and so destroyed first: the process leaves the folder before the temporary
  // folder goes.
  const ScopedWorkingDirectory inside(cwd.path());
  EXPECT_EQ(setup_state_in(home_folder()), "installed");
  // Taking one piece away changes the answer, which shows that this folder was really the one
  // looked at.
  fs::remove_all(cwd.path() / kPlugin);
  EXPECT_EQ(setup_state_in(home_folder()), "missing");
}

}  // namespace
}  // namespace kesto
