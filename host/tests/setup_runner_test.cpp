/*
 * Runs small bash scripts through the setup runner and compares the events they cause with the
 * expected list. run_script() writes a script to a temporary folder, runs it and returns what the
 * sink recorded. STEP, DONE and FAIL lines become events, other output is dropped, and an exit
 * status other than zero adds a failure. The table cases also check that no child process is left
 * behind.
 */
#include "setup_runner.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cerrno>

#include "line_protocol.h"
#include "line_reader.h"
#include "test_support.h"

namespace kesto {
namespace {

using testing::RecordedEvent;
using testing::RecordingSink;
using testing::TempDir;

// Runs `script` as the setup script (core folder: a folder beside it) and returns its events.
std::vector<RecordedEvent> run_script(const std::string& script) {
  TempDir dir;
  RecordingSink sink;
  SetupRun run;
  run.script = dir.write("setup.sh", script);
  // Only named, not created: the scripts here see it as their first argument.
  run.core = dir.path() / "core";
  run_setup_script(run, sink);
  return sink.events();
}

// The runner reaps its child, so the test process has no child of any kind left.
void expect_no_children() {
  int status = 0;
  // With WNOHANG, 0 would mean a child still runs and a positive number one that was never reaped;
  // only -1 with ECHILD means there is none.
  EXPECT_EQ(::waitpid(-1, &status, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);
}

RecordedEvent failed(const std::string& text) { return {"setup:failed", Json(text)}; }
RecordedEvent done(const std::string& text) { return {"setup:done", Json(text)}; }
RecordedEvent progress(int percent, const std::string& message) {
  // Built with the same to_json as the real events; the cast needs a percent that fits in eight
  // bits.
  return {"setup:progress", to_json(Progress{static_cast<std::uint8_t>(percent), message})};
}

struct RunCase {
  const char* name;
  std::string script;
  std::vector<RecordedEvent> events;
  friend void PrintTo(const RunCase& c, std::ostream* os) { *os << c.name; }
};

class Runner : public ::testing::TestWithParam<RunCase> {};

TEST_P(Runner, RelaysTheScriptAsEvents) {
  EXPECT_EQ(run_script(GetParam().script), GetParam().events);
  expect_no_children();
}

// A FAIL line and a failing exit each give their own event, so fail_then_exit_1 expects two. Exit
// 0 without DONE adds nothing. The 20,000,000 bytes on stderr are far more than a pipe holds, so a
// runner that piped them without reading would hang.
INSTANTIATE_TEST_SUITE_P(
    Scripts, Runner,
    ::testing::Values(
        RunCase{"steps_then_done",
                "echo 'STEP|10|Unpacking'\necho 'just output'\nprintf 'STEP|60|Copying\\r\\n'\necho 'DONE|All set'\n",
                {progress(10, "Unpacking"), progress(60, "Copying"), done("All set")}},
        RunCase{"fail_then_exit_1", "echo 'FAIL|Disk full'\nexit 1\n", {failed("Disk full"), failed(kStoppedEarly)}},
        RunCase{"exit_0_without_done", "echo 'STEP|50|Half way'\nexit 0\n", {progress(50, "Half way")}},
        RunCase{"non_zero_exit", "exit 3\n", {failed(kStoppedEarly)}},
        RunCase{"killed_by_signal",
                "echo 'STEP|5|Starting'\nkill -KILL $$\n",
                {progress(5, "Starting"), failed(kStoppedEarly)}},
        RunCase{"core_folder_is_first_argument", "echo \"DONE|$(basename \"$1\") $#\"\n", {done("core 1")}},
        RunCase{"last_line_without_line_feed", "printf 'DONE|No newline'\n", {done("No newline")}},
        RunCase{"stderr_flood_does_not_stall",
                "head -c 20000000 /dev/zero | tr '\\0' x >&2\necho 'DONE|Still here'\n",
                {done("Still here")}},
        // The run ends at a line too long to take, whatever the script sends or does after it.
        RunCase{"line_too_long_ends_the_run",
                "echo 'STEP|1|a'\nhead -c 70000 /dev/zero | tr '\\0' x\necho\n"
                "trap '' PIPE\nfor i in $(seq 100000); do echo 'STEP|2|flood'; done\nsleep 60\necho 'DONE|unseen'\n",
                {progress(1, "a"), failed(kLineTooLong)}},
        // Reading stops at the bad line; the script, writing on, then dies on the closed pipe.
        RunCase{"invalid_utf8_stops_reading",
                "echo 'STEP|1|a'\nprintf 'bad \\377\\n'\nwhile :; do echo 'DONE|unseen'; done\n",
                {progress(1, "a"), failed(kStoppedEarly)}}),
    [](const ::testing::TestParamInfo<RunCase>& case_info) { return case_info.param.name; });

TEST(Runner, MissingScriptIsAnEarlyStop) {
  TempDir dir;
  RecordingSink sink;
  // Bash itself starts here but cannot open the script and exits with an error, hence the early
  // stop and not the start failure of the next test.
  run_setup_script({"/bin/bash", dir.path() / "nowhere/setup.sh", dir.path() / "core"}, sink);
  EXPECT_EQ(sink.events(), std::vector{failed(kStoppedEarly)});
  expect_no_children();
}

TEST(Runner, ShellThatCannotStartIsReported) {
  TempDir dir;
  RecordingSink sink;
  // Here the shell is missing, so the text carries the system's reason.
  run_setup_script({dir.path() / "no-bash", dir.path() / "setup.sh", dir.path() / "core"}, sink);
  EXPECT_EQ(sink.events(), std::vector{failed("Could not start setup: No such file or directory")});
}

TEST(Runner, TheLongestLineArrivesWholeAndALongerOneEndsTheRun) {
  // The prefix takes 7 bytes, so prefix and message together fill the limit exactly, line feed not
  // counted.
  const std::size_t message_bytes = LineReader::kMaxLineBytes - std::string("STEP|7|").size();
  const std::vector<RecordedEvent> longest = run_script("printf 'STEP|7|'\nhead -c " + std::to_string(message_bytes) +
                                                        " /dev/zero | tr '\\0' m\necho\necho 'DONE|ok'\n");
  ASSERT_EQ(longest.size(), 2u);
  EXPECT_EQ(longest[0].second["percent"], 7);
  EXPECT_EQ(longest[0].second["message"].get<std::string>(), std::string(message_bytes, 'm'));
  EXPECT_EQ(longest[1], done("ok"));

  // 10 MiB on one line: the run ends with this single failure and the DONE after it is not seen.
  EXPECT_EQ(run_script("printf 'STEP|7|'\nhead -c 10485760 /dev/zero | tr '\\0' m\necho\necho 'DONE|ok'\n"),
            std::vector{failed(kLineTooLong)});
  expect_no_children();
}

TEST(Runner, HundredThousandLinesInOrder) {
  // The remainder by 101 keeps the percent within 0 to 100.
  const std::vector<RecordedEvent> events =
      run_script("for ((i = 0; i < 100000; i++)); do echo \"STEP|$((i % 101))|line $i\"; done\n");
  ASSERT_EQ(events.size(), 100000u);
  // Samples eleven lines, from 0 to 99730; the last line is checked below, with 99999 % 101 = 9 as
  // its percent.
  for (std::size_t i = 0; i < events.size(); i += 9973)
    EXPECT_EQ(events[i], progress(static_cast<int>(i % 101), "line " + std::to_string(i)));
  EXPECT_EQ(events.back(), progress(99999 % 101, "line 99999"));
}

TEST(Runner, BackgroundRunReportsThroughItsSink) {
  TempDir dir;
  // Shared, because the background run needs the sink while this test goes on.
  auto sink = std::make_shared<RecordingSink>();
  SetupRun run;
  run.script = dir.write("setup.sh", "echo 'DONE|From a thread'\n");
  run.core = dir.path();
  start_setup_run(run, sink);
  // Polls for at most 500 times 10 ms, about five seconds, and stops at the first event.
  for (int i = 0; i < 500 && sink->events().empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(sink->events(), std::vector{done("From a thread")});
}

}  // namespace
}  // namespace kesto
