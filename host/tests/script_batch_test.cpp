/*
 * Checks the hand-over between a thread that adds scripts and a loop that takes them. add()
 * answers true when a hand-over must be asked for; take() returns what has gathered, one script
 * per line, and the next add() then asks again.
 */
#include "script_batch.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace kesto {
namespace {

TEST(ScriptBatch, ABurstAsksForOneHandOverAndKeepsItsOrder) {
  ScriptBatch batch;
  int hand_overs = 0;
  std::thread producer([&] {
    for (int i = 0; i < 10000; ++i) hand_overs += batch.add("e(" + std::to_string(i) + ");") ? 1 : 0;
  });
  // hand_overs is a plain int, so it may be read only after the join.
  producer.join();
  EXPECT_EQ(hand_overs, 1);

  const std::string scripts = batch.take();
  std::string expected;
  for (int i = 0; i < 10000; ++i) expected += "e(" + std::to_string(i) + ");\n";
  EXPECT_EQ(scripts, expected);
  EXPECT_EQ(batch.take(), "");
  EXPECT_TRUE(batch.add("next();"));
}

// Whatever the interleaving of a producer and the main loop, every script is handed over once, in
// order.
TEST(ScriptBatch, LosesNothingWhileTheMainLoopTakesAlongside) {
  ScriptBatch batch;
  std::atomic<int> asked{0};
  std::atomic<bool> finished{false};
  std::thread producer([&] {
    for (int i = 0; i < 20000; ++i)
      if (batch.add(std::to_string(i))) ++asked;
    // Set after the last add, so a loop that sees it also sees the final value of asked.
    finished = true;
  });
  std::string received;
  int taken = 0;
  while (!finished || taken < asked) {
    if (taken < asked) {
      received += batch.take();
      ++taken;
    }
  }
  producer.join();
  received += batch.take();
  std::string expected;
  for (int i = 0; i < 20000; ++i) expected += std::to_string(i) + "\n";
  EXPECT_EQ(received, expected);
}

}  // namespace
}  // namespace kesto
