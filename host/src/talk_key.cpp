#include "talk_key.h"

#include <cmath>

namespace kesto {

// A repeat's release and press carry one time stamp; a person cannot let go and press again
// within one millisecond.
constexpr std::uint32_t kRepeatPairMs = 1;

void TalkKeyHold::press(std::uint32_t time) {
  switch (state_) {
    case State::idle:
      state_ = State::held;
      down();
      break;
    case State::held: break;
    case State::releasing:
      state_ = State::held;
      if (static_cast<std::uint32_t>(time - released_at_) <= kRepeatPairMs) break;
      events_->emit(kTalkUpEvent, nullptr);
      down();
      break;
  }
}

void TalkKeyHold::down() {
  Json payload = Json::object();
  payload["at"] = std::llround(clock_());
  events_->emit(kTalkDownEvent, payload);
}

void TalkKeyHold::release(std::uint32_t time) {
  if (state_ != State::held) return;
  state_ = State::releasing;
  released_at_ = time;
}

void TalkKeyHold::settle() {
  if (state_ != State::releasing) return;
  state_ = State::idle;
  events_->emit(kTalkUpEvent, nullptr);
}

void TalkKeyHold::end() {
  if (state_ == State::idle) return;
  state_ = State::idle;
  events_->emit(kTalkUpEvent, nullptr);
}

}  // namespace kesto
