/*
 * Hands out the descriptor's bytes one line per next_line call. fill overwrites the buffer, so it
 * runs only once begin_ has reached end_; what follows a line feed stays there for the next call.
 * Once stopped_ is set, nothing more is read.
 */
#include "line_reader.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "line_protocol.h"

namespace kesto {

LineReader::Fill LineReader::fill() {
  for (;;) {
    const ssize_t count = ::read(fd_, buffer_.data(), buffer_.size());
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) return Fill::failed;
    if (count == 0) return Fill::ended;
    begin_ = 0;
    end_ = static_cast<std::size_t>(count);
    return Fill::more;
  }
}

std::nullopt_t LineReader::give_up_long_line() {
  stopped_ = too_long_ = true;
  return std::nullopt;
}

std::optional<std::string> LineReader::next_line() {
  if (stopped_) return std::nullopt;
  std::string line;
  bool ended = false;
  for (;;) {
    if (begin_ == end_) {
      const Fill fill_result = fill();
      if (fill_result == Fill::failed) {
        stopped_ = true;
        return std::nullopt;
      }
      if (fill_result == Fill::ended) break;
    }
    const char* start = buffer_.data() + begin_;
    const auto* newline = static_cast<const char*>(std::memchr(start, '\n', end_ - begin_));
    const char* stop = newline ? newline : buffer_.data() + end_;
    // Room for a carriage return that the line feed will drop.
    if (line.size() + static_cast<std::size_t>(stop - start) > kMaxLineBytes + 1) return give_up_long_line();
    line.append(start, stop);
    begin_ += static_cast<std::size_t>(stop - start);
    if (newline) {
      ++begin_;
      ended = true;
      break;
    }
  }
  if (!ended) {
    stopped_ = true;
    if (line.empty()) return std::nullopt;
  }
  // Checked on the whole line, as a multi-byte character may be split between two fills.
  if (!is_valid_utf8(line)) {
    stopped_ = true;
    return std::nullopt;
  }
  if (ended && !line.empty() && line.back() == '\r') line.pop_back();
  // The check in the loop lets one byte too many pass: 65537 bytes that ended in a carriage return
  // are down to 65536 here, any others are refused.
  if (line.size() > kMaxLineBytes) return give_up_long_line();
  return line;
}

}  // namespace kesto
