#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "event_sink.h"

namespace kesto {

inline constexpr std::string_view kProgressEvent = "setup:progress";
inline constexpr std::string_view kDoneEvent = "setup:done";
inline constexpr std::string_view kFailedEvent = "setup:failed";

struct Progress {
  std::uint8_t percent = 0;
  std::string message;
};

Json to_json(const Progress& progress);

struct SetupEvent {
  std::string_view name;
  Json payload;
};

// One line of the setup script's standard output (without its line ending) turned into the
// event it asks for, or nothing for ordinary output.
std::optional<SetupEvent> parse_setup_line(std::string_view line);

// A whole number 0..255 with an optional leading "+"; anything else reads as 0.
std::uint8_t parse_percent(std::string_view text);

// Removes Unicode white space (not only ASCII) at both ends of valid UTF-8 text.
std::string_view trim_unicode_space(std::string_view text);

bool is_valid_utf8(std::string_view bytes);

}  // namespace kesto
