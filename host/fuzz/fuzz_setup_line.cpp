// Any bytes as one line of setup output: trimming keeps the text valid UTF-8, and a line that
// gives an event gives a well-formed one that serialises.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "line_protocol.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view line(reinterpret_cast<const char*>(data), size);
  if (!kesto::is_valid_utf8(line)) return 0;  // the runner stops before such a line
  const std::string_view trimmed = kesto::trim_unicode_space(line);
  if (trimmed.size() > line.size() || !kesto::is_valid_utf8(trimmed)) std::abort();
  const std::optional<kesto::SetupEvent> event = kesto::parse_setup_line(line);
  if (!event) return 0;
  const std::string text = event->payload.dump();  // throws on text that is not UTF-8
  if (event->name == kesto::kProgressEvent) {
    if (!event->payload["percent"].is_number_unsigned() || !event->payload["message"].is_string()) std::abort();
    if (event->payload["message"].get<std::string>().size() > line.size()) std::abort();
  } else if (!event->payload.is_string()) {
    std::abort();
  }
  return 0;
}
