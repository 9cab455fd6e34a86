/*
 * Reads a key combination typed by a user and writes it back in one fixed form. Parsing splits the
 * text at each "+", takes the last part as the key and the parts before it as modifiers, and gives
 * either a combination or a sentence saying what is wrong. The tables map names, matched without
 * regard to case, to modifier bits and keysyms. The same modifier table then drives both writers,
 * one for display and one for the shortcut trigger.
 */
#include "key_combination.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <optional>
#include <tuple>
#include <vector>

namespace kesto {
namespace {

struct KeyName {
  std::string_view name;
  std::string_view keysym;
};

// Named keys besides letters, digits and F1 to F24.
constexpr KeyName kNamedKeys[] = {
    {"Space", "space"},
    {"Tab", "Tab"},
    {"Enter", "Return"},
    {"Escape", "Escape"},
    {"Backspace", "BackSpace"},
    {"Insert", "Insert"},
    {"Delete", "Delete"},
    {"Home", "Home"},
    {"End", "End"},
    {"PageUp", "Prior"},
    {"PageDown", "Next"},
    {"Up", "Up"},
    {"Down", "Down"},
    {"Left", "Left"},
    {"Right", "Right"},
    {"Pause", "Pause"},
    {"Minus", "minus"},
    {"Equal", "equal"},
    {"Comma", "comma"},
    {"Period", "period"},
    {"Slash", "slash"},
    {"Backslash", "backslash"},
    {"Semicolon", "semicolon"},
    {"Quote", "apostrophe"},
    {"Backquote", "grave"},
    {"BracketLeft", "bracketleft"},
    {"BracketRight", "bracketright"},
};
// Second names the user may write.
constexpr std::array<std::pair<std::string_view, std::string_view>, 3> kKeyAliases{{
    {"Return", "Enter"},
    {"Esc", "Escape"},
    {"Del", "Delete"},
}};

struct ModifierName {
  std::string_view name;
  unsigned bit;
  std::string_view trigger;
};
// The order here is the order of writing: "shift+ctrl+a" comes back as "Ctrl+Shift+A".
constexpr std::array kModifiers{
    ModifierName{"Ctrl", KeyCombination::ctrl, "CTRL"},
    ModifierName{"Alt", KeyCombination::alt, "ALT"},
    ModifierName{"Shift", KeyCombination::shift, "SHIFT"},
    ModifierName{"Super", KeyCombination::super, "LOGO"},
};

// Changes ASCII letters only, whatever the locale.
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool same_name(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) { return lower(x) == lower(y); });
}

std::string joined(std::initializer_list<std::string_view> pieces) {
  std::string text;
  for (const std::string_view piece : pieces) text.append(piece);
  return text;
}

std::string_view trim(std::string_view text) {
  const auto space = [](char c) { return c == ' ' || c == '\t'; };
  while (!text.empty() && space(text.front())) text.remove_prefix(1);
  while (!text.empty() && space(text.back())) text.remove_suffix(1);
  return text;
}

// "Control" is accepted as a second name, but is written back as "Ctrl".
std::optional<unsigned> modifier_named(std::string_view name) {
  if (same_name(name, "Control")) return KeyCombination::ctrl;
  for (const ModifierName& modifier : kModifiers)
    if (same_name(name, modifier.name)) return modifier.bit;
  return std::nullopt;
}

// Expects a capital F and one or two digits without a leading zero: "F1" and "F24" pass, "F0",
// "F01" and "F25" do not.
bool is_function_key(std::string_view key) {
  if (key.size() < 2 || key.size() > 3 || key[0] != 'F') return false;
  int number = 0;
  for (char c : key.substr(1)) {
    if (c < '0' || c > '9') return false;
    number = number * 10 + (c - '0');
  }
  return key[1] != '0' && number <= 24;
}

// The key as written in a combination ("Space", "A") and its keysym, or none.
std::optional<std::pair<std::string, std::string>> key_named(std::string_view name) {
  // An alias only replaces the name, which then goes through the table below: "esc" becomes
  // "Escape".
  for (const auto& [alias, key] : kKeyAliases)
    if (same_name(name, alias)) name = key;
  // A lone "F" is settled here as a letter. Letters are shown as capitals but have a lower-case
  // keysym, so "a" gives "A" and "a".
  if (name.size() == 1) {
    const char c = lower(name[0]);
    if (c >= '0' && c <= '9') return std::pair{std::string(name), std::string(name)};
    if (c >= 'a' && c <= 'z') return std::pair{std::string(1, static_cast<char>(c - 'a' + 'A')), std::string(1, c)};
    return std::nullopt;
  }
  for (const KeyName& key : kNamedKeys)
    if (same_name(name, key.name)) return std::pair{std::string(key.name), std::string(key.keysym)};
  // Reading name[0] needs a name that is not empty; the parser refuses empty parts before it looks
  // up any.
  if (name[0] == 'f' || name[0] == 'F') {
    std::string function(name);
    function[0] = 'F';
    if (is_function_key(function)) return std::pair{function, function};
  }
  return std::nullopt;
}

}  // namespace

std::variant<KeyCombination, std::string> parse_key_combination(std::string_view text) {
  std::vector<std::string_view> parts;
  for (std::size_t start = 0;;) {
    const std::size_t plus = text.find('+', start);
    // A "+" at the end leaves start at the text's length, which yields one last empty part,
    // refused below.
    parts.push_back(trim(text.substr(start, plus == std::string_view::npos ? plus : plus - start)));
    if (plus == std::string_view::npos) break;
    start = plus + 1;
  }
  if (parts.size() == 1 && parts[0].empty()) return std::string("No key combination given");
  if (std::ranges::any_of(parts, [](std::string_view part) { return part.empty(); }))
    return joined({"\"", text, "\" has a \"+\" with no name beside it"});

  KeyCombination combination;
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
    const std::optional<unsigned> modifier = modifier_named(parts[i]);
    if (!modifier) {
      // A key in a modifier's place gets its own message: "A+B" names more than one key, while
      // "Foo+B" has an unknown modifier.
      return key_named(parts[i]) ? joined({"\"", text, "\" names more than one key"})
                                 : joined({"Unknown modifier \"", parts[i], "\""});
    }
    // Compares bits, not names, so "Ctrl+Control+A" is refused too.
    if (combination.modifiers & *modifier) return joined({"\"", parts[i], "\" is named twice"});
    combination.modifiers |= *modifier;
  }
  const std::string_view last = parts.back();
  const auto key = key_named(last);
  if (!key) {
    return modifier_named(last) ? joined({"\"", text, "\" names no key besides its modifiers"})
                                : joined({"Unknown key \"", last, "\""});
  }
  std::tie(combination.key, combination.keysym) = *key;
  // Shift is left out because Shift with a letter is ordinary typing: "Shift+A" is refused, while
  // "F5" and "Shift+F5" pass as function keys.
  constexpr unsigned kTypingFree = KeyCombination::ctrl | KeyCombination::alt | KeyCombination::super;
  if (!(combination.modifiers & kTypingFree) && !is_function_key(combination.key))
    return joined({combination_text(combination), " would take typing from every program: add Ctrl, Alt or Super"});
  return combination;
}

// The result parses back to an equal combination, since it uses the tables' own names.
std::string combination_text(const KeyCombination& combination) {
  std::string text;
  for (const ModifierName& modifier : kModifiers)
    if (combination.modifiers & modifier.bit) text.append(modifier.name).append("+");
  return text + combination.key;
}

// Uses the trigger names and the keysym instead of the display names: "Super+Enter" becomes
// "LOGO+Return".
std::string shortcut_trigger(const KeyCombination& combination) {
  std::string text;
  for (const ModifierName& modifier : kModifiers)
    if (combination.modifiers & modifier.bit) text.append(modifier.trigger).append("+");
  return text + combination.keysym;
}

}  // namespace kesto
