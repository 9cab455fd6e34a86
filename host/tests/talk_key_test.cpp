/*
 * Plays short scripts of key presses and releases into a TalkKeyHold and compares the events that
 * reach a recording sink. Each case is a row of the table at the end: the script is split at
 * spaces, each step calls one method with its time, and the names are compared in order. The clock
 * is fixed, so payloads can be checked exactly.
 */
#include "talk_key.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "test_support.h"

namespace kesto {
namespace {

struct HoldCase {
  const char* name;
  const char* steps;  // p<time>: press, r<time>: release, s: settle, e: the grab ends; separated by spaces
  std::vector<std::string> events;
  // GoogleTest finds this by argument lookup and prints the case's name instead of its raw bytes.
  friend void PrintTo(const HoldCase& c, std::ostream* os) { *os << c.name; }
};

class TalkKeyHolds : public ::testing::TestWithParam<HoldCase> {};

TEST_P(TalkKeyHolds, GiveOneDownAndOneUpPerHold) {
  const HoldCase& c = GetParam();
  const auto sink = std::make_shared<testing::RecordingSink>();
  // The fraction is deliberate input: the payload below expects whole milliseconds, 1800000000000.
  TalkKeyHold hold(sink, [] { return 1'800'000'000'000.4; });
  std::istringstream steps(c.steps);
  for (std::string step; steps >> step;) {
    const auto time = step.size() > 1 ? static_cast<std::uint32_t>(std::stoul(step.substr(1))) : 0u;
    switch (step[0]) {
      case 'p': hold.press(time); break;
      case 'r': hold.release(time); break;
      case 's': hold.settle(); break;
      case 'e': hold.end(); break;
      default: FAIL() << step;
    }
  }
  std::vector<std::string> names;
  for (const auto& [name, payload] : sink->events()) {
    names.push_back(name);
    // Only the down event carries a time; the up event's payload is an empty Json.
    EXPECT_EQ(payload, name == kTalkDownEvent ? Json::parse(R"({"at":1800000000000})") : Json()) << name;
  }
  EXPECT_EQ(names, c.events);
}

// A release waits for settle, a later press or the grab's end, since key repeat may send release
// and press pairs. In the clock wrap case, 0 minus 4294967295 in 32 bits is 1, so it counts as a
// pair one millisecond apart.
INSTANTIATE_TEST_SUITE_P(
    Cases, TalkKeyHolds,
    ::testing::Values(
        HoldCase{"press_and_release", "p100 r900 s", {"talk:down", "talk:up"}},
        HoldCase{"repeats_as_presses", "p100 p760 p800 p840 r900 s", {"talk:down", "talk:up"}},
        HoldCase{"repeats_as_release_press_pairs", "p100 r760 p760 r800 p800 r900 s", {"talk:down", "talk:up"}},
        HoldCase{"pair_one_millisecond_apart", "p100 r760 p761 r900 s", {"talk:down", "talk:up"}},
        HoldCase{"pair_across_the_clock_wrap", "p4294967000 r4294967295 p0 r40 s", {"talk:down", "talk:up"}},
        HoldCase{"release_not_yet_settled", "p100 r900", {"talk:down"}},
        HoldCase{
            "second_hold_before_settling", "p100 r900 p1000 r1500 s", {"talk:down", "talk:up", "talk:down", "talk:up"}},
        HoldCase{"two_holds", "p100 r900 s p1000 r1500 s", {"talk:down", "talk:up", "talk:down", "talk:up"}},
        HoldCase{"release_without_press", "r100 s", {}},
        HoldCase{"settle_twice", "p100 r900 s s", {"talk:down", "talk:up"}},
        HoldCase{"grab_ends_while_held", "p100 e r900 s", {"talk:down", "talk:up"}},
        HoldCase{"grab_ends_while_releasing", "p100 r900 e s", {"talk:down", "talk:up"}},
        HoldCase{"grab_ends_idle", "e", {}}),
    [](const ::testing::TestParamInfo<HoldCase>& case_info) { return case_info.param.name; });

}  // namespace
}  // namespace kesto
