#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "commands.h"
#include "event_sink.h"
#include "press_listener.h"
#include "wall_clock.h"

namespace kesto {

// The page receives the microphone as 16 kHz mono signed 16-bit samples, in numbered blocks.
inline constexpr int kMicrophoneRate = 16000;
inline constexpr std::size_t kMicrophoneBlockSamples = 1600;  // 100 ms
inline constexpr std::string_view kMicrophoneBlockEvent = "mic:block";
inline constexpr std::string_view kMicrophoneFailedEvent = "mic:failed";

struct AudioDevice {
  std::string id;  // what opening it names; empty for the system default
  std::string label;
};

// Where the platform's capture hands its samples, from its own thread. `position` counts samples
// at 16 kHz from the start of the capture, as the capture's clock places the first of them.
class CaptureListener {
public:
  virtual ~CaptureListener() = default;
  virtual void samples(std::int64_t position, std::span<const std::int16_t> pcm) = 0;
  virtual void failed(const std::string& reason) = 0;
};

// The platform's microphone capture. open() and close() run on the main loop's thread; after
// close() returns no further samples arrive.
class AudioSource {
public:
  virtual ~AudioSource() = default;
  // Starts capturing `device` (empty: the default); answers why not, or nothing when it started.
  virtual std::optional<std::string> open(const std::string& device, std::shared_ptr<CaptureListener> listener) = 0;
  virtual void close() = 0;
  virtual std::vector<AudioDevice> devices() = 0;
};

// Cuts captured pieces into blocks of kMicrophoneBlockSamples in order. Samples the capture
// skipped (its position jumps ahead) are counted as lost, never filled in; the count goes with the
// next block. Small jitter of the capture clock is not loss.
class BlockSequencer {
public:
  struct Block {
    std::uint64_t seq;
    std::uint64_t lost_before;  // samples lost since the block before
    std::int64_t position;      // of its first sample
    std::vector<std::int16_t> pcm;
  };

  static constexpr std::int64_t kJitterSamples = 32;  // 2 ms

  // The blocks completed by this piece.
  std::vector<Block> add(std::int64_t position, std::span<const std::int16_t> pcm);
  // The part-filled block, if any samples or losses wait.
  std::optional<Block> flush();

  std::uint64_t samples() const { return samples_; }
  std::uint64_t blocks() const { return seq_; }
  std::uint64_t lost() const { return lost_; }

private:
  std::optional<std::int64_t> next_position_;
  std::uint64_t seq_ = 0;
  std::uint64_t samples_ = 0;
  std::uint64_t lost_ = 0;
  std::uint64_t pending_lost_ = 0;
  std::int64_t block_position_ = 0;
  std::vector<std::int16_t> block_;

  Block take();
};

std::string base64(std::span<const std::uint8_t> bytes);

// {"session", "seq", "lost", "at", "pcm"}: `at` the time of its first sample (`origin_ms`, the time
// of position 0, plus its position) in milliseconds since 1970; pcm as base64 of little-endian
// 16-bit samples.
Json block_payload(std::uint64_t session, const BlockSequencer::Block& block, double origin_ms);

// Runs a task once after a delay, on the main loop's thread.
using Schedule = std::function<void(std::chrono::milliseconds, std::function<void()>)>;

// The microphone as the page uses it: one capture at a time, numbered sessions, blocks as events.
// The page may handle a press on its microphone button, or the talk key's, long after it came; so
// the press itself starts a capture, which holds its blocks until the page's open claims them. One
// nobody claims is closed again soon: the microphone stays open only while someone talks or listens.
// Made with std::make_shared, so a scheduled close can tell it is still there.
class Microphone final : public PressListener, public std::enable_shared_from_this<Microphone> {
public:
  static constexpr std::chrono::milliseconds kUnclaimedPress{2000};

  Microphone(std::unique_ptr<AudioSource> source, std::shared_ptr<EventSink> events, Schedule schedule,
             WallClock clock = wall_clock_ms)
      : source_(std::move(source)),
        events_(std::move(events)),
        schedule_(std::move(schedule)),
        clock_(std::move(clock)) {}
  ~Microphone() override;
  Microphone(const Microphone&) = delete;
  Microphone& operator=(const Microphone&) = delete;

  // {"device": text}, absent or empty for the default: {"session", "rate"}. A capture a press
  // started on that device is taken over, its blocks from the press on; otherwise one starts now.
  // Opening while open ends the session before.
  CommandOutcome open(const Json& args);
  // {"session", "samples", "lost"} of the session ended, or null when none was open.
  CommandOutcome close();
  // {"session", "blocks"}: the part-filled block goes out now, and `blocks` counts every block of
  // the session sent so far, so the page can wait until it holds all it was sent; null when closed.
  CommandOutcome mark();
  // [{"id", "label"}], the default first.
  CommandOutcome devices();
  // {"area": {"left", "top", "width", "height"}} in the page's CSS pixels: where a press starts a capture;
  // {"area": null}: nowhere (the button is gone or disabled). Answers null.
  CommandOutcome set_press_area(const Json& args);

  void pointer_press(double x, double y) override;
  void talk_key_press() override;

private:
  class Session;
  struct Area {
    double left, top, width, height;
  };
  // Starts a capture for the page to claim, unless one is open.
  void press();
  // Ends the session, claimed or not: its counts, or null when none was open.
  Json stop();
  void close_unclaimed(std::uint64_t number);

  std::unique_ptr<AudioSource> source_;
  std::shared_ptr<EventSink> events_;
  Schedule schedule_;
  WallClock clock_;
  std::shared_ptr<Session> session_;
  std::uint64_t sessions_ = 0;
  // The device the page opened last, which a press opens too.
  std::string device_;
  std::optional<Area> press_area_;
};

// Answers mic_open, mic_mark, mic_close, mic_devices and mic_press_area; false for other names. Without a microphone
// the commands fail with kNoMicrophone.
bool answer_microphone_command(Microphone* microphone, std::string_view name, const Json& args,
                               const CommandReply& reply);

inline constexpr char kNoMicrophone[] = "The microphone cannot be captured on this platform";

}  // namespace kesto
