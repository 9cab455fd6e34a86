#pragma once
#include <nlohmann/json.hpp>
#include <string_view>

namespace kesto {

// Payloads keep their members in insertion order: the page sees {"percent", "message"} as built.
using Json = nlohmann::ordered_json;

// Carries a named event with a JSON payload to every listener of the page. Callable from any
// thread; a delivery that fails is dropped, never reported back.
class EventSink {
public:
  virtual ~EventSink() = default;
  virtual void emit(std::string_view event, const Json& payload) noexcept = 0;
};

}  // namespace kesto
