// Any text either reads as a combination that writes back as itself, or is refused with a reason.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <variant>

#include "key_combination.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto parsed = kesto::parse_key_combination(text);
  if (const auto* reason = std::get_if<std::string>(&parsed)) {
    if (reason->empty()) std::abort();
    return 0;
  }
  const auto& combination = std::get<kesto::KeyCombination>(parsed);
  const auto again = kesto::parse_key_combination(kesto::combination_text(combination));
  if (!std::holds_alternative<kesto::KeyCombination>(again) || std::get<kesto::KeyCombination>(again) != combination)
    std::abort();
  return 0;
}
