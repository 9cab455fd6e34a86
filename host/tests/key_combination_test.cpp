/*
 * Checks how a text such as "Ctrl+T" is read into modifiers and one key, with a table of cases run
 * through a single parameterized test. A row with a combination must parse: its written form,
 * keysym and shortcut trigger are compared, and the written form is parsed again and must give an
 * equal value. A row whose combination is null must be refused, and the string held by the variant
 * is compared with the expected reason.
 */
#include "key_combination.h"

#include <gtest/gtest.h>

namespace kesto {
namespace {

struct ParseCase {
  const char* name;
  const char* text;
  const char* combination;  // as written back, or nothing when refused
  // Holds the keysym when the row parses and the whole error text when it is refused; the test
  // tells the two apart by whether combination is null.
  const char* keysym_or_reason;
  const char* trigger = "";
  friend void PrintTo(const ParseCase& c, std::ostream* os) { *os << c.name; }
};

class ParseKeyCombination : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseKeyCombination, ReadsModifiersAndOneKey) {
  const ParseCase& c = GetParam();
  const auto parsed = parse_key_combination(c.text);
  if (!c.combination) {
    // The streamed std::get runs only when the assertion fails, which is just when the variant
    // holds a combination. Evaluated on success, it would throw.
    ASSERT_TRUE(std::holds_alternative<std::string>(parsed)) << combination_text(std::get<KeyCombination>(parsed));
    EXPECT_EQ(std::get<std::string>(parsed), c.keysym_or_reason);
    return;
  }
  ASSERT_TRUE(std::holds_alternative<KeyCombination>(parsed)) << std::get<std::string>(parsed);
  const auto& combination = std::get<KeyCombination>(parsed);
  EXPECT_EQ(combination_text(combination), c.combination);
  EXPECT_EQ(combination.keysym, c.keysym_or_reason);
  EXPECT_EQ(shortcut_trigger(combination), c.trigger);
  // What is written back reads as the same combination.
  EXPECT_EQ(std::get<KeyCombination>(parse_key_combination(combination_text(combination))), combination);
}

// Modifiers come back in the order Ctrl, Alt, Shift, Super whatever the input order, so " alt +
// CONTROL+space " is written as "Ctrl+Alt+Space". Shift does not count as a guard against taking
// typing: Shift+A is refused, while F9 alone and Shift+F24 pass. The name of each row becomes part
// of a test name, so it must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParseKeyCombination,
    ::testing::Values(
        // Names, modifiers and their order
        ParseCase{"default", "Ctrl+Alt+Space", "Ctrl+Alt+Space", "space", "CTRL+ALT+space"},
        ParseCase{"any_case_order_and_spaces", " alt +  CONTROL+space ", "Ctrl+Alt+Space", "space", "CTRL+ALT+space"},
        ParseCase{"all_modifiers", "Super+Shift+Alt+Ctrl+A", "Ctrl+Alt+Shift+Super+A", "a", "CTRL+ALT+SHIFT+LOGO+a"},
        ParseCase{"lower_case_letter", "ctrl+t", "Ctrl+T", "t", "CTRL+t"},
        ParseCase{"digit", "Alt+7", "Alt+7", "7", "ALT+7"},
        ParseCase{"named_key_with_other_keysym", "Ctrl+pageup", "Ctrl+PageUp", "Prior", "CTRL+Prior"},
        ParseCase{"punctuation", "Super+Backquote", "Super+Backquote", "grave", "LOGO+grave"},
        ParseCase{"second_name", "Ctrl+Return", "Ctrl+Enter", "Return", "CTRL+Return"},
        ParseCase{"function_key_alone", "F9", "F9", "F9", "F9"},
        ParseCase{"function_key_with_shift", "Shift+f24", "Shift+F24", "F24", "SHIFT+F24"},
        // Refused
        ParseCase{"empty", "", nullptr, "No key combination given"},
        ParseCase{"blank", "   ", nullptr, "No key combination given"},
        ParseCase{"plus_at_the_end", "Ctrl+", nullptr, "\"Ctrl+\" has a \"+\" with no name beside it"},
        ParseCase{"double_plus", "Ctrl++A", nullptr, "\"Ctrl++A\" has a \"+\" with no name beside it"},
        ParseCase{"modifiers_only", "Ctrl+Alt", nullptr, "\"Ctrl+Alt\" names no key besides its modifiers"},
        ParseCase{"two_keys", "Ctrl+A+B", nullptr, "\"Ctrl+A+B\" names more than one key"},
        ParseCase{"unknown_key", "Ctrl+Hyper", nullptr, "Unknown key \"Hyper\""},
        ParseCase{"unknown_modifier", "Hyper+A", nullptr, "Unknown modifier \"Hyper\""},
        ParseCase{"modifier_twice", "Ctrl+Control+A", nullptr, "\"Control\" is named twice"},
        ParseCase{"not_a_function_key", "Ctrl+F25", nullptr, "Unknown key \"F25\""},
        ParseCase{"zero_padded_function_key", "Ctrl+F01", nullptr, "Unknown key \"F01\""},
        ParseCase{"letter_not_ascii", "Ctrl+\xC3\xA9", nullptr, "Unknown key \"\xC3\xA9\""},
        ParseCase{"takes_typing", "Space", nullptr,
                  "Space would take typing from every program: add Ctrl, Alt or Super"},
        ParseCase{"shift_alone_takes_typing", "Shift+A", nullptr,
                  "Shift+A would take typing from every program: add Ctrl, Alt or Super"}),
    [](const ::testing::TestParamInfo<ParseCase>& case_info) { return case_info.param.name; });

}  // namespace
}  // namespace kesto
