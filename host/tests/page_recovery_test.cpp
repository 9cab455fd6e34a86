/*
 * Feeds PageRecovery a series of process ends at chosen times and compares the steps it answers
 * with, then checks the text helpers around a reload. Times are passed in, so nothing here waits.
 * The address helper adds the restarted mark, and the plain page's form leaves that mark out
 * again.
 */
#include "page_recovery.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kesto {
namespace {

using std::chrono::seconds;

TEST(PageRecovery, ReloadsUnlessTheProcessEndedLessThanThirtySecondsBefore) {
  struct Case {
    const char* name;
    // Offsets from one start time, in ascending order, each answered by the entry at the same
    // place in steps.
    std::vector<int> ends_at;  // seconds
    std::vector<RecoveryStep> steps;
  };
  using enum RecoveryStep;
  const Case cases[] = {
      {"first_end", {0}, {reload}},
      {"a_minute_apart", {0, 60, 120}, {reload, reload, reload}},
      {"within_thirty_seconds", {0, 10}, {reload, give_up}},
      {"just_under_thirty_seconds", {0, 29}, {reload, give_up}},
      {"exactly_thirty_seconds", {0, 30}, {reload, reload}},
      {"after_a_give_up_the_clock_goes_on", {0, 10, 20, 60}, {reload, give_up, give_up, reload}},
  };
  for (const Case& c : cases) {
    PageRecovery recovery;
    const PageRecovery::Clock::time_point start{seconds(1000)};
    std::vector<RecoveryStep> steps;
    // One object sees the whole series, so an answer depends on the ends before it: 29 seconds
    // after the first end gives up, 30 reloads.
    for (const int at : c.ends_at) steps.push_back(recovery.on_end(start + seconds(at)));
    EXPECT_EQ(steps, c.steps) << c.name;
  }
}

TEST(PageRecovery, MarksTheRestartedAddressOnce) {
  EXPECT_EQ(restarted_address("kesto://localhost/index.html"), "kesto://localhost/index.html?restarted");
  EXPECT_EQ(restarted_address("kesto://localhost/index.html?restarted"), "kesto://localhost/index.html?restarted");
  // The fragment is dropped and the mark takes its place.
  EXPECT_EQ(restarted_address("http://127.0.0.1:1420/#chat"), "http://127.0.0.1:1420/?restarted");
}

TEST(PageRecovery, PlainPageTellsWhyAndReloadsThePageWithoutAMark) {
  const std::string page = recovery_page(PageProcessEnd::out_of_memory, "kesto://localhost/index.html?restarted");
  EXPECT_NE(page.find("ran out of memory"), std::string::npos);
  EXPECT_NE(page.find("<form method=\"get\" action=\"kesto://localhost/index.html\">"), std::string::npos) << page;
  EXPECT_NE(page.find(">Reload</button>"), std::string::npos);
  EXPECT_EQ(page.find("<script"), std::string::npos);
  EXPECT_NE(recovery_page(PageProcessEnd::crashed, "x").find("crashed"), std::string::npos);
}

}  // namespace
}  // namespace kesto
