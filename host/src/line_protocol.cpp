/*
 * Turns the setup script's lines into events and supplies the UTF-8 checks and trimming they need.
 * parse_setup_line cuts a line at its bars, lets the first field pick the event and trims the
 * others before they go into the JSON payload. Validation and trimming both rely on
 * sequence_length to decide what a well-formed sequence is. Nothing is kept between calls, and
 * returned views point into the caller's text.
 */
#include "line_protocol.h"

#include <array>

namespace kesto {
namespace {

constexpr std::array<char32_t, 25> kUnicodeSpace = {
    0x09,   0x0A,   0x0B,   0x0C,   0x0D,   0x20,   0x85,   0xA0,   0x1680, 0x2000, 0x2001, 0x2002, 0x2003,
    0x2004, 0x2005, 0x2006, 0x2007, 0x2008, 0x2009, 0x200A, 0x2028, 0x2029, 0x202F, 0x205F, 0x3000};

bool is_unicode_space(char32_t c) {
  for (char32_t s : kUnicodeSpace)
    if (s == c) return true;
  return false;
}

bool is_continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// Length of the UTF-8 sequence starting at text[at], or 0 when it is not a valid one.
std::size_t sequence_length(std::string_view text, std::size_t at) {
  // Goes through unsigned char because a plain char may be signed, and bytes from 0x80 up would
  // then fail the range checks below.
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[at + i]); };
  const std::size_t left = text.size() - at;
  const unsigned char lead = byte(0);
  if (lead < 0x80) return 1;
  std::size_t length;
  unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;   // overlong
    if (lead == 0xED) high = 0x9F;  // surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;   // overlong
    if (lead == 0xF4) high = 0x8F;  // above U+10FFFF
  } else {
    return 0;
  }
  // Checked before any further byte is read, so a sequence cut off by the end of the text counts
  // as invalid instead of being read past.
  if (left < length) return 0;
  if (byte(1) < low || byte(1) > high) return 0;
  for (std::size_t i = 2; i < length; ++i)
    if (!is_continuation(byte(i))) return 0;
  return length;
}

// Trusts length to come from sequence_length and checks nothing itself. The bytes E2 80 83 give
// 0x2000 | 0 | 3, which is U+2003, a space in the table above.
char32_t decode_at(std::string_view text, std::size_t at, std::size_t length) {
  const auto byte = [&](std::size_t i) { return static_cast<char32_t>(static_cast<unsigned char>(text[at + i])); };
  switch (length) {
    case 1: return byte(0);
    case 2: return ((byte(0) & 0x1F) << 6) | (byte(1) & 0x3F);
    case 3: return ((byte(0) & 0x0F) << 12) | ((byte(1) & 0x3F) << 6) | (byte(2) & 0x3F);
    default: return ((byte(0) & 0x07) << 18) | ((byte(1) & 0x3F) << 12) | ((byte(2) & 0x3F) << 6) | (byte(3) & 0x3F);
  }
}

// Start of the last code point before `end`; callers pass valid UTF-8.
std::size_t previous_start(std::string_view text, std::size_t end) {
  // end must be above 0, or the subtraction wraps around.
  std::size_t at = end - 1;
  while (at > 0 && is_continuation(static_cast<unsigned char>(text[at]))) --at;
  return at;
}

struct Pieces {
  std::string_view parts[3];
  std::size_t count = 0;
};

// Splits at the first two bars only, so a message may contain bars itself: "STEP|40|a|b" gives
// "STEP", "40" and "a|b". A line without a bar is one piece.
Pieces split_in_three(std::string_view line) {
  Pieces pieces;
  std::size_t start = 0;
  while (pieces.count < 2) {
    const std::size_t bar = line.find('|', start);
    if (bar == std::string_view::npos) break;
    pieces.parts[pieces.count++] = line.substr(start, bar - start);
    start = bar + 1;
  }
  pieces.parts[pieces.count++] = line.substr(start);
  return pieces;
}

}  // namespace

bool is_valid_utf8(std::string_view bytes) {
  for (std::size_t at = 0; at < bytes.size();) {
    const std::size_t length = sequence_length(bytes, at);
    if (length == 0) return false;
    at += length;
  }
  return true;
}

std::string_view trim_unicode_space(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size()) {
    const std::size_t length = sequence_length(text, begin);
    if (length == 0 || !is_unicode_space(decode_at(text, begin, length))) break;
    begin += length;
  }
  std::size_t end = text.size();
  while (end > begin) {
    const std::size_t start = previous_start(text, end);
    const std::size_t length = sequence_length(text, start);
    // In malformed text the step back can pass begin or land on a sequence that does not reach
    // end; either stops the trimming.
    if (start < begin || length != end - start || !is_unicode_space(decode_at(text, start, length))) break;
    end = start;
  }
  return text.substr(begin, end - begin);
}

std::uint8_t parse_percent(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return 0;
  unsigned value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return 0;
    value = value * 10 + static_cast<unsigned>(c - '0');
    // Tested after each digit, so value cannot overflow however long the text is; "256" stops at
    // 256 and reads as 0.
    if (value > 255) return 0;
  }
  return static_cast<std::uint8_t>(value);
}

Json to_json(const Progress& progress) {
  Json payload = Json::object();
  payload["percent"] = progress.percent;
  payload["message"] = progress.message;
  return payload;
}

std::optional<SetupEvent> parse_setup_line(std::string_view line) {
  const Pieces pieces = split_in_three(line);
  // Not trimmed and compared with case, so " STEP" or "step" is ordinary output.
  const std::string_view kind = pieces.parts[0];
  if (kind == "STEP" && pieces.count == 3) {
    const Progress progress{parse_percent(trim_unicode_space(pieces.parts[1])),
                            std::string(trim_unicode_space(pieces.parts[2]))};
    return SetupEvent{kProgressEvent, to_json(progress)};
  }
  if (kind == "DONE" && pieces.count >= 2)
    return SetupEvent{kDoneEvent, Json(std::string(trim_unicode_space(pieces.parts[1])))};
  if (kind == "FAIL" && pieces.count >= 2)
    return SetupEvent{kFailedEvent, Json(std::string(trim_unicode_space(pieces.parts[1])))};
  return std::nullopt;
}

}  // namespace kesto
