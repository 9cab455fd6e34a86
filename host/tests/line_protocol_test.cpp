/*
 * Checks the lines a setup program prints and the events they turn into. A table feeds lines to
 * parse_setup_line: those of the kinds STEP, DONE and FAIL give a named event with a JSON payload,
 * and other output gives no event. Separate tests cover what surrounds this: the JSON form of
 * progress, the UTF-8 check and the trimming of Unicode white space.
 */
#include "line_protocol.h"

#include <gtest/gtest.h>

namespace kesto {
namespace {

struct LineCase {
  const char* name;
  std::string line;
  std::optional<std::string> event;  // empty: the line is ignored
  // Compared only when an event is expected, so the ignored lines carry a null here that nothing
  // looks at.
  Json payload;
  friend void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }
};

// The cast wraps above 255, so rows pass the percent they expect back and not the number in the
// line: "STEP|300|x" is paired with progress(0, "x"), whereas progress(300, "x") would mean 44.
Json progress(int percent, const std::string& message) {
  return to_json(Progress{static_cast<std::uint8_t>(percent), message});
}

class SetupLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(SetupLine, GivesTheExpectedEvent) {
  const std::optional<SetupEvent> event = parse_setup_line(GetParam().line);
  if (!GetParam().event) {
    // The name is read only if the expectation fails, and then the optional holds an event.
    EXPECT_FALSE(event) << "unexpected " << event->name;
    return;
  }
  ASSERT_TRUE(event);
  EXPECT_EQ(event->name, *GetParam().event);
  // Comparing the serialized text pins the order of the keys as well as their values.
  EXPECT_EQ(event->payload.dump(), GetParam().payload.dump());
}

const char* kProgressName = "setup:progress";

// The kind must match exactly, in case and spacing. For STEP, the percent is trimmed, may have one
// leading plus and must then be plain digits up to 255; anything else becomes 0 and the event is
// still sent. The STEP message runs to the end of the line, so "STEP|10|a|b" gives "a|b", while
// DONE and FAIL take just the piece after the first bar: "DONE|All set|extra" gives "All set".
INSTANTIATE_TEST_SUITE_P(
    Protocol, SetupLine,
    ::testing::Values(LineCase{"step", "STEP|42|Installing the engine", kProgressName,
                               progress(42, "Installing the engine")},
                      LineCase{"step_trimmed", "STEP| 7 |  Downloading  ", kProgressName, progress(7, "Downloading")},
                      LineCase{"step_tabs_and_unicode_space", "STEP|\t9\u00A0|\u2003Bezig\u3000", kProgressName,
                               progress(9, "Bezig")},
                      LineCase{"step_plus", "STEP|+5|x", kProgressName, progress(5, "x")},
                      LineCase{"step_above_255", "STEP|300|x", kProgressName, progress(0, "x")},
                      LineCase{"step_255", "STEP|255|x", kProgressName, progress(255, "x")},
                      LineCase{"step_256", "STEP|256|x", kProgressName, progress(0, "x")},
                      LineCase{"step_leading_zeros", "STEP|0000000000000042|x", kProgressName, progress(42, "x")},
                      LineCase{"step_negative", "STEP|-5|x", kProgressName, progress(0, "x")},
                      LineCase{"step_percent_sign", "STEP|50%|x", kProgressName, progress(0, "x")},
                      LineCase{"step_decimal", "STEP|1.5|x", kProgressName, progress(0, "x")},
                      LineCase{"step_empty_percent", "STEP||x", kProgressName, progress(0, "x")},
                      LineCase{"step_plus_alone", "STEP|+|x", kProgressName, progress(0, "x")},
                      LineCase{"step_double_plus", "STEP|++5|x", kProgressName, progress(0, "x")},
                      LineCase{"step_inner_space", "STEP|1 2|x", kProgressName, progress(0, "x")},
                      LineCase{"step_huge", "STEP|99999999999999999999999|x", kProgressName, progress(0, "x")},
                      LineCase{"step_fullwidth_digit", "STEP|\uFF15|x", kProgressName, progress(0, "x")},
                      LineCase{"step_extra_bars", "STEP|10|a|b", kProgressName, progress(10, "a|b")},
                      LineCase{"step_empty_message", "STEP|10|", kProgressName, progress(10, "")},
                      LineCase{"step_two_pieces", "STEP|50", std::nullopt, nullptr},
                      LineCase{"step_lower_case", "step|5|x", std::nullopt, nullptr},
                      LineCase{"step_leading_space", " STEP|5|x", std::nullopt, nullptr},
                      LineCase{"step_trailing_space_in_kind", "STEP |5|x", std::nullopt, nullptr},
                      LineCase{"done", "DONE|All set", "setup:done", Json("All set")},
                      LineCase{"done_empty", "DONE|", "setup:done", Json("")},
                      LineCase{"done_extra_piece", "DONE|All set|extra", "setup:done", Json("All set")},
                      LineCase{"done_trimmed", "DONE|  Klaar \u2028", "setup:done", Json("Klaar")},
                      LineCase{"done_bare", "DONE", std::nullopt, nullptr},
                      LineCase{"fail", "FAIL|Disk full", "setup:failed", Json("Disk full")},
                      LineCase{"fail_extra_piece", "FAIL|Disk full|code 28", "setup:failed", Json("Disk full")},
                      LineCase{"fail_bare", "FAIL", std::nullopt, nullptr},
                      LineCase{"fail_lower_case", "fail|x", std::nullopt, nullptr},
                      LineCase{"ordinary_output", "Downloading 3 files...", std::nullopt, nullptr},
                      LineCase{"empty", "", std::nullopt, nullptr}, LineCase{"bar_only", "|", std::nullopt, nullptr}),
    [](const ::testing::TestParamInfo<LineCase>& case_info) { return case_info.param.name; });

// An object type that sorted its keys would put message first and fail here.
TEST(ProgressPayload, KeepsPercentBeforeMessage) {
  EXPECT_EQ(to_json(Progress{42, "Installing"}).dump(), R"({"percent":42,"message":"Installing"})");
}

// The accepted text mixes one-, two-, three- and four-byte sequences. The refused ones are, in
// order, a byte UTF-8 does not use, a lead byte without its continuation, two overlong forms, a
// surrogate, a value above U+10FFFF, a lone continuation byte and a sequence cut off at the end of
// otherwise good text.
TEST(Utf8, RejectsMalformedSequences) {
  EXPECT_TRUE(is_valid_utf8("plain \xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"));
  for (const char* bad :
       {"\xFF", "\xC3", "\xC0\xAF", "\xE0\x80\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\x80", "ok\xE2\x82"})
    EXPECT_FALSE(is_valid_utf8(bad)) << ::testing::PrintToString(std::string(bad));
}

TEST(UnicodeTrim, LeavesInnerSpaceAndOtherCharacters) {
  // U+0085 and U+200A go from the ends, but the no-break space between a and b stays, although it
  // too is trimmed when it stands at an end.
  EXPECT_EQ(trim_unicode_space("\u0085 a \u00A0b\u200A"), "a \u00A0b");
  EXPECT_EQ(trim_unicode_space("\u200B x"), "\u200B x");  // zero-width space is not white space
  EXPECT_EQ(trim_unicode_space(" \t "), "");
}

}  // namespace
}  // namespace kesto
