#include "microphone.h"

#include <algorithm>
#include <cmath>

namespace kesto {

std::vector<BlockSequencer::Block> BlockSequencer::add(std::int64_t position, std::span<const std::int16_t> pcm) {
  std::vector<Block> done;
  if (next_position_) {
    const std::int64_t gap = position - *next_position_;
    if (gap > kJitterSamples) {
      pending_lost_ += static_cast<std::uint64_t>(gap);
      lost_ += static_cast<std::uint64_t>(gap);
    }
  }
  // Positions follow the samples handed over, so the clock's jitter never adds up.
  std::int64_t at = std::max(position, next_position_.value_or(position));
  next_position_ = at + static_cast<std::int64_t>(pcm.size());
  samples_ += pcm.size();
  while (!pcm.empty()) {
    if (block_.empty()) block_position_ = at;
    const std::size_t room = kMicrophoneBlockSamples - block_.size();
    const std::size_t taken = std::min(room, pcm.size());
    block_.insert(block_.end(), pcm.begin(), pcm.begin() + static_cast<std::ptrdiff_t>(taken));
    pcm = pcm.subspan(taken);
    at += static_cast<std::int64_t>(taken);
    if (block_.size() == kMicrophoneBlockSamples) done.push_back(take());
  }
  return done;
}

std::optional<BlockSequencer::Block> BlockSequencer::flush() {
  if (block_.empty() && pending_lost_ == 0) return std::nullopt;
  return take();
}

BlockSequencer::Block BlockSequencer::take() {
  if (block_.empty()) block_position_ = next_position_.value_or(0);
  Block block{seq_++, pending_lost_, block_position_, std::move(block_)};
  pending_lost_ = 0;
  block_ = {};
  block_.reserve(kMicrophoneBlockSamples);
  return block;
}

std::string base64(std::span<const std::uint8_t> bytes) {
  static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string text;
  text.reserve((bytes.size() + 2) / 3 * 4);
  for (std::size_t at = 0; at < bytes.size(); at += 3) {
    const std::size_t count = std::min<std::size_t>(3, bytes.size() - at);
    std::uint32_t group = static_cast<std::uint32_t>(bytes[at]) << 16;
    if (count > 1) group |= static_cast<std::uint32_t>(bytes[at + 1]) << 8;
    if (count > 2) group |= bytes[at + 2];
    for (std::size_t digit = 0; digit < 4; ++digit)
      text += digit <= count ? kDigits[(group >> (18 - 6 * digit)) & 0x3f] : '=';
  }
  return text;
}

Json block_payload(std::uint64_t session, const BlockSequencer::Block& block, double origin_ms) {
  std::vector<std::uint8_t> bytes;
  bytes.reserve(block.pcm.size() * 2);
  for (const std::int16_t sample : block.pcm) {
    const auto bits = static_cast<std::uint16_t>(sample);
    bytes.push_back(static_cast<std::uint8_t>(bits & 0xff));
    bytes.push_back(static_cast<std::uint8_t>(bits >> 8));
  }
  Json payload = Json::object();
  payload["session"] = session;
  payload["seq"] = block.seq;
  payload["lost"] = block.lost_before;
  payload["at"] = std::llround(origin_ms + static_cast<double>(block.position) * 1000 / kMicrophoneRate);
  payload["pcm"] = base64(bytes);
  return payload;
}

// One capture: sequences what the platform hands over and sends it on as events, or, until the
// page claims it, holds them. The platform's thread and the main loop's both reach it, hence the lock.
class Microphone::Session final : public CaptureListener {
public:
  Session(std::uint64_t number, std::string device, bool claimed, std::shared_ptr<EventSink> events, WallClock clock)
      : number_(number),
        device_(std::move(device)),
        events_(std::move(events)),
        clock_(std::move(clock)),
        claimed_(claimed) {}

  // The first samples place the capture's positions in time: their last one was taken just now,
  // or a little before, so the times given are never earlier than the sound.
  void samples(std::int64_t position, std::span<const std::int16_t> pcm) override {
    const std::lock_guard lock(mutex_);
    if (ended_) return;
    if (!origin_ms_)
      origin_ms_ =
          clock_() - static_cast<double>(position + static_cast<std::int64_t>(pcm.size())) * 1000 / kMicrophoneRate;
    for (const auto& block : sequencer_.add(position, pcm)) send(block);
  }

  // A capture nobody has claimed yet is not worth claiming once it failed: the open that would
  // have claimed it starts anew, and tells why that fails, if it does.
  void failed(const std::string& reason) override {
    const std::lock_guard lock(mutex_);
    if (ended_) return;
    failed_ = true;
    if (!claimed_) return;
    Json payload = Json::object();
    payload["session"] = number_;
    payload["message"] = reason;
    events_->emit(kMicrophoneFailedEvent, payload);
  }

  // The blocks held so far go out, in order, before any that follow; false when it failed.
  bool claim() {
    const std::lock_guard lock(mutex_);
    if (failed_) return false;
    claimed_ = true;
    for (const Json& payload : held_) events_->emit(kMicrophoneBlockEvent, payload);
    held_.clear();
    return true;
  }

  bool claimed() {
    const std::lock_guard lock(mutex_);
    return claimed_;
  }

  Json mark() {
    const std::lock_guard lock(mutex_);
    if (auto part = sequencer_.flush()) send(*part);
    Json answer = Json::object();
    answer["session"] = number_;
    answer["blocks"] = sequencer_.blocks();
    return answer;
  }

  // The last, part-filled block goes out, and the counts of the whole session are answered.
  Json end() {
    const std::lock_guard lock(mutex_);
    ended_ = true;
    if (auto last = sequencer_.flush()) send(*last);
    Json counts = Json::object();
    counts["session"] = number_;
    counts["samples"] = sequencer_.samples();
    counts["lost"] = sequencer_.lost();
    return counts;
  }

  std::uint64_t number() const { return number_; }
  const std::string& device() const { return device_; }

private:
  void send(const BlockSequencer::Block& block) {
    Json payload = block_payload(number_, block, origin_ms_.value_or(clock_()));
    if (claimed_)
      events_->emit(kMicrophoneBlockEvent, payload);
    else
      held_.push_back(std::move(payload));
  }

  const std::uint64_t number_;
  const std::string device_;
  const std::shared_ptr<EventSink> events_;
  const WallClock clock_;
  std::mutex mutex_;
  std::optional<double> origin_ms_;
  BlockSequencer sequencer_;
  std::vector<Json> held_;
  bool claimed_;
  bool failed_ = false;
  bool ended_ = false;
};

// The source stops its capture as it goes, without preparing a next one for a press that will not
// come: that would keep the exit waiting on the sound server.
Microphone::~Microphone() = default;

namespace {

constexpr std::size_t kMaxDeviceName = 512;

// The device to open: text without control characters, empty for the default; else why not.
std::variant<std::string, std::string> requested_device(const Json& args) {
  using Answer = std::variant<std::string, std::string>;
  const Json device = args.is_object() ? args.value("device", Json("")) : Json();
  if (!device.is_string()) return Answer(std::in_place_index<1>, "The microphone is named by a text");
  const auto& name = device.get_ref<const std::string&>();
  const bool plain =
      std::none_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; });
  if (name.size() > kMaxDeviceName || !plain)
    return Answer(std::in_place_index<1>, "That is not the name of a microphone");
  return Answer(std::in_place_index<0>, name);
}

}  // namespace

CommandOutcome Microphone::open(const Json& args) {
  const auto device = requested_device(args);
  if (device.index() == 1) return CommandOutcome::failure(std::get<1>(device));
  device_ = std::get<0>(device);
  const bool pressed = session_ && !session_->claimed() && session_->device() == device_ && session_->claim();
  if (!pressed) {
    stop();
    auto session = std::make_shared<Session>(++sessions_, device_, true, events_, clock_);
    if (auto error = source_->open(device_, session)) return CommandOutcome::failure(*error);
    session_ = std::move(session);
  }
  Json answer = Json::object();
  answer["session"] = session_->number();
  answer["rate"] = kMicrophoneRate;
  return CommandOutcome::success(std::move(answer));
}

// A capture a press started is not the page's to close until it claimed it.
CommandOutcome Microphone::close() {
  if (!session_ || !session_->claimed()) return CommandOutcome::success(nullptr);
  return CommandOutcome::success(stop());
}

Json Microphone::stop() {
  if (!session_) return nullptr;
  source_->close();
  const std::shared_ptr<Session> ended = std::move(session_);
  return ended->end();
}

void Microphone::press() {
  if (session_) return;
  auto session = std::make_shared<Session>(++sessions_, device_, false, events_, clock_);
  // A capture that cannot start now fails again at the page's open, which says why.
  if (source_->open(device_, session)) return;
  session_ = std::move(session);
  schedule_(kUnclaimedPress, [microphone = weak_from_this(), number = session_->number()] {
    if (const auto alive = microphone.lock()) alive->close_unclaimed(number);
  });
}

void Microphone::close_unclaimed(std::uint64_t number) {
  if (session_ && session_->number() == number && !session_->claimed()) stop();
}

void Microphone::pointer_press(double x, double y) {
  if (!press_area_) return;
  const Area& area = *press_area_;
  if (x >= area.left && x < area.left + area.width && y >= area.top && y < area.top + area.height) press();
}

void Microphone::talk_key_press() { press(); }

CommandOutcome Microphone::set_press_area(const Json& args) {
  const Json area = args.is_object() ? args.value("area", Json()) : Json();
  if (area.is_null()) {
    press_area_.reset();
    return CommandOutcome::success(nullptr);
  }
  constexpr double kFarthest = 100'000;  // CSS pixels; no screen is larger
  auto coordinate = [&area](const char* name) -> std::optional<double> {
    const Json value = area.is_object() ? area.value(name, Json()) : Json();
    if (!value.is_number()) return std::nullopt;
    const double number = value.get<double>();
    if (!std::isfinite(number) || std::fabs(number) > kFarthest) return std::nullopt;
    return number;
  };
  const auto left = coordinate("left"), top = coordinate("top");
  const auto width = coordinate("width"), height = coordinate("height");
  if (!left || !top || !width || !height || *width < 0 || *height < 0)
    return CommandOutcome::failure("The press area is {left, top, width, height} in CSS pixels, or null");
  press_area_ = Area{*left, *top, *width, *height};
  return CommandOutcome::success(nullptr);
}

CommandOutcome Microphone::mark() {
  return CommandOutcome::success(session_ && session_->claimed() ? session_->mark() : Json(nullptr));
}

CommandOutcome Microphone::devices() {
  Json list = Json::array();
  list.push_back({{"id", ""}, {"label", "System default"}});
  for (const AudioDevice& device : source_->devices()) list.push_back({{"id", device.id}, {"label", device.label}});
  return CommandOutcome::success(std::move(list));
}

bool answer_microphone_command(Microphone* microphone, std::string_view name, const Json& args,
                               const CommandReply& reply) {
  if (name != "mic_open" && name != "mic_mark" && name != "mic_close" && name != "mic_devices" &&
      name != "mic_press_area")
    return false;
  if (!microphone) {
    reply(CommandOutcome::failure(kNoMicrophone));
  } else if (name == "mic_open") {
    reply(microphone->open(args));
  } else if (name == "mic_mark") {
    reply(microphone->mark());
  } else if (name == "mic_close") {
    reply(microphone->close());
  } else if (name == "mic_press_area") {
    reply(microphone->set_press_area(args));
  } else {
    reply(microphone->devices());
  }
  return true;
}

}  // namespace kesto
