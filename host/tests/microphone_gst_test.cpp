// Run by microphone_gst_test.sh against a private sound server whose default microphone is a
// null sink's monitor, so captures deliver silence at the real pace.
#include <glib.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "microphone_gst.h"

namespace kesto {
namespace {

class CountingListener final : public CaptureListener {
public:
  void samples(std::int64_t, std::span<const std::int16_t> pcm) override { received += pcm.size(); }
  void failed(const std::string&) override { failures += 1; }
  std::atomic<std::size_t> received = 0;
  int failures = 0;
};

// Runs the main loop, which carries the capture's failures, until `done` or 10 s.
bool wait_until(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!done() && std::chrono::steady_clock::now() < deadline) {
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return done();
}

bool hears_samples(const CountingListener& listener) {
  return wait_until([&listener] { return listener.received > 0; });
}

// The wake word keeps a capture open while Settings asks for the microphones.
TEST(GstMicrophone, ListsMicrophonesWhileCapturingAndOpensAgainAfterwards) {
  const auto source = create_gstreamer_audio_source();
  for (int round = 0; round < 2; ++round) {
    const auto listener = std::make_shared<CountingListener>();
    ASSERT_EQ(source->open("", listener), std::nullopt) << "round " << round;
    EXPECT_TRUE(hears_samples(*listener)) << "round " << round;
    std::vector<AudioDevice> devices;
    EXPECT_NO_THROW(devices = source->devices());
    EXPECT_TRUE(std::any_of(devices.begin(), devices.end(), [](const AudioDevice& d) { return d.id == "room"; }));
    source->close();
  }
}

TEST(GstMicrophone, AnUnknownMicrophoneFailsAndTheDefaultStillOpens) {
  const auto source = create_gstreamer_audio_source();
  const auto unknown = std::make_shared<CountingListener>();
  const bool refused = source->open("no-such-microphone", unknown).has_value();
  EXPECT_TRUE(refused || wait_until([&unknown] { return unknown->failures > 0; }));
  EXPECT_EQ(unknown->received, 0u);
  const auto listener = std::make_shared<CountingListener>();
  ASSERT_EQ(source->open("", listener), std::nullopt);
  EXPECT_TRUE(hears_samples(*listener));
}

}  // namespace
}  // namespace kesto
