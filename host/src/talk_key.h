#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "event_sink.h"
#include "key_combination.h"
#include "wall_clock.h"

namespace kesto {

inline constexpr std::string_view kTalkDownEvent = "talk:down";
inline constexpr std::string_view kTalkUpEvent = "talk:up";
inline constexpr char kTalkKeyUnavailable[] = "Talking from any app is not available on this platform";

// How setting the talk key ended: `text` is the combination as the desktop holds it when bound,
// otherwise what the user is told.
struct TalkKeyResult {
  enum class Kind { bound, cleared, taken, refused };
  Kind kind;
  std::string text;
};

// The platform's global grab of one key combination. Answers `done` once, at once or later on the
// main loop's thread; a new set() first lets go of the combination held before.
class TalkKeyGrab {
public:
  using Done = std::function<void(TalkKeyResult)>;
  virtual ~TalkKeyGrab() = default;
  // Grabs `combination`, or only lets go of the one held when there is none.
  virtual void set(std::optional<KeyCombination> combination, Done done) = 0;
};

// Turns the presses and releases of the grabbed combination into one talk:down and one talk:up
// per hold. Repeats of a held key come as further presses, or, where the display server cannot
// tell them apart, as a release and a press at the same moment: so a release ends the hold only
// at settle(), unless such a press came first. Times are the display server's milliseconds.
// talk:down carries {"at"}: when it came, by `clock`, so the page can record from then on however
// late it hears of it; talk:up carries nothing.
class TalkKeyHold {
public:
  explicit TalkKeyHold(std::shared_ptr<EventSink> events, WallClock clock = wall_clock_ms)
      : events_(std::move(events)), clock_(std::move(clock)) {}

  void press(std::uint32_t time);
  void release(std::uint32_t time);
  void settle();
  // The grab goes away: a hold in progress ends now.
  void end();

private:
  enum class State { idle, held, releasing };
  void down();

  std::shared_ptr<EventSink> events_;
  WallClock clock_;
  State state_ = State::idle;
  std::uint32_t released_at_ = 0;
};

}  // namespace kesto
