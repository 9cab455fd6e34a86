#pragma once
#include <string>
#include <string_view>
#include <variant>

namespace kesto {

// A key held with modifiers, as the user writes it ("Ctrl+Alt+Space"); the key also by its
// keysym name, which X11 and the desktops' shortcut services understand.
struct KeyCombination {
  enum Modifier : unsigned { ctrl = 1, alt = 2, shift = 4, super = 8 };
  unsigned modifiers = 0;
  std::string key;     // "Space", "A", "F5"
  std::string keysym;  // "space", "a", "F5"
  bool operator==(const KeyCombination&) const = default;
};

// Modifiers and one key, last, joined by "+", in any case and with spaces around the names. A
// key that would take plain typing from every program (no Ctrl, Alt or Super) is refused unless
// it is a function key. Answers the reason as text when the combination is refused.
std::variant<KeyCombination, std::string> parse_key_combination(std::string_view text);

// "Ctrl+Alt+Shift+Super+Key", modifiers always in this order.
std::string combination_text(const KeyCombination& combination);

// The form of the desktops' shortcut services: "CTRL+ALT+space".
std::string shortcut_trigger(const KeyCombination& combination);

}  // namespace kesto
