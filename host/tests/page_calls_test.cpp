#include "page_calls.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace kesto {
namespace {

constexpr char kAppPage[] = "kesto://localhost/index.html";
constexpr char kRefused[] = R"({"error":"Not answered outside the app's own page"})";

const PagePermissions kPermissions{"main", {"setup_state", "run_setup", "unhandled"}};

// Answers as the command handler would, and records what reached it.
struct FakeCommands {
  std::vector<std::pair<std::string, Json>> calls;

  CommandDispatch dispatch() {
    return [this](std::string_view name, const Json& args, const CommandReply& reply) {
      calls.emplace_back(std::string(name), args);
      if (name == "setup_state" || name == "unlisted")
        reply(CommandOutcome::success(Json("installed")));
      else if (name == "run_setup")
        reply(args.value("fail", false) ? CommandOutcome::failure("Setup script missing")
                                        : CommandOutcome::success(nullptr));
      else
        return false;
      return true;
    };
  }
};

// The answers a call was given, in order.
std::vector<std::string> answers_to(const OwnPages& own, const PageSource& source, std::string_view call,
                                    const CommandDispatch& dispatch) {
  std::vector<std::string> answers;
  answer_page_call(own, kPermissions, source, call, dispatch,
                   [&answers](const std::string& answer) { answers.push_back(answer); });
  return answers;
}

struct CallCase {
  const char* name;
  const char* uri;
  bool main_frame;
  const char* call;
  const char* answer;
  const char* dispatched;  // the command that reached the handler, if any
  const char* args = "{}";
  friend void PrintTo(const CallCase& c, std::ostream* os) { *os << c.name; }
};

class PageCall : public ::testing::TestWithParam<CallCase> {};

TEST_P(PageCall, IsAnsweredOnlyForTheAppPageAndItsCommands) {
  const CallCase& c = GetParam();
  FakeCommands commands;
  const std::vector<std::string> answers = answers_to(OwnPages(), {c.uri, c.main_frame}, c.call, commands.dispatch());
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(Json::parse(answers[0]), Json::parse(c.answer));
  if (!c.dispatched) {
    EXPECT_TRUE(commands.calls.empty());
    return;
  }
  ASSERT_EQ(commands.calls.size(), 1u);
  EXPECT_EQ(commands.calls[0].first, c.dispatched);
  EXPECT_EQ(commands.calls[0].second, Json::parse(c.args));
}

INSTANTIATE_TEST_SUITE_P(
    Calls, PageCall,
    ::testing::Values(
        CallCase{"result", kAppPage, true, R"({"name":"setup_state","args":{}})", R"({"ok":"installed"})",
                 "setup_state"},
        CallCase{"without_arguments", kAppPage, true, R"({"name":"setup_state"})", R"({"ok":"installed"})",
                 "setup_state"},
        CallCase{"null_result", kAppPage, true, R"({"name":"run_setup","args":{}})", R"({"ok":null})", "run_setup"},
        CallCase{"error_text", kAppPage, true, R"({"name":"run_setup","args":{"fail":true},"id":7})",
                 R"({"error":"Setup script missing"})", "run_setup", R"({"fail":true})"},
        CallCase{"not_permitted", kAppPage, true, R"({"name":"unlisted"})", R"({"error":"Unknown command: unlisted"})",
                 nullptr},
        CallCase{"permitted_but_unhandled", kAppPage, true, R"({"name":"unhandled"})",
                 R"({"error":"Unknown command: unhandled"})", "unhandled"},
        CallCase{"name_in_other_case", kAppPage, true, R"({"name":"Setup_state"})",
                 R"({"error":"Unknown command: Setup_state"})", nullptr},
        CallCase{"name_not_text", kAppPage, true, R"({"name":1})", R"({"error":"Unknown command: "})", nullptr},
        CallCase{"not_an_object", kAppPage, true, R"(["setup_state"])", R"({"error":"Unknown command: "})", nullptr},
        CallCase{"not_json", kAppPage, true, R"({"name":"setup_state")", R"({"error":"Unknown command: "})", nullptr},
        CallCase{"empty", kAppPage, true, "", R"({"error":"Unknown command: "})", nullptr},
        CallCase{"app_page_subframe", kAppPage, false, R"({"name":"setup_state"})", kRefused, nullptr},
        CallCase{"web_page", "https://example.com/", true, R"({"name":"setup_state"})", kRefused, nullptr},
        CallCase{"dev_server_in_release", "http://127.0.0.1:1420/", true, R"({"name":"setup_state"})", kRefused,
                 nullptr},
        CallCase{"blank_page", "about:blank", true, R"({"name":"run_setup"})", kRefused, nullptr}),
    [](const ::testing::TestParamInfo<CallCase>& case_info) { return case_info.param.name; });

// {"name":"setup_state","args": ...} with `args` holding `depth` nested arrays around a text.
std::string nested_call(int depth, const std::string& text = "x") {
  return R"({"name":"setup_state","args":{"a":)" + std::string(depth - 2, '[') + '"' + text + '"' +
         std::string(depth - 2, ']') + "}}";
}

TEST(PageCalls, AreRefusedUnrunWhenTooLargeOrTooDeep) {
  struct Case {
    std::string call;
    const char* answer;  // the error text, or none when the call runs
  };
  const std::string brackets_in_text(200, '[');
  const Case cases[] = {
      {nested_call(kMaxPageCallDepth), nullptr},
      {nested_call(kMaxPageCallDepth + 1), kPageCallTooDeep},
      {nested_call(100000), kPageCallTooDeep},
      // Brackets inside texts, escaped quotes included, are no nesting.
      {nested_call(3, R"(\"[[)" + brackets_in_text), nullptr},
      {nested_call(3, std::string(kMaxPageCallBytes - 60, 'k')), nullptr},
      {nested_call(3, std::string(kMaxPageCallBytes, 'k')), kPageCallTooLarge},
  };
  for (const Case& c : cases) {
    FakeCommands commands;
    const std::vector<std::string> answers = answers_to(OwnPages(), {kAppPage, true}, c.call, commands.dispatch());
    ASSERT_EQ(answers.size(), 1u);
    if (c.answer) {
      EXPECT_EQ(Json::parse(answers[0]), Json({{"error", c.answer}})) << c.call.size();
      EXPECT_TRUE(commands.calls.empty());
    } else {
      EXPECT_EQ(Json::parse(answers[0]), Json::parse(R"({"ok":"installed"})")) << c.call.size();
      EXPECT_EQ(commands.calls.size(), 1u);
    }
  }
}

TEST(PageCalls, AreAnsweredForTheDevServerInADevelopmentBuild) {
  FakeCommands commands;
  const OwnPages development("http://127.0.0.1:1420/");
  const std::vector<std::string> answers =
      answers_to(development, {"http://127.0.0.1:1420/", true}, R"({"name":"setup_state"})", commands.dispatch());
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(Json::parse(answers[0]), Json::parse(R"({"ok":"installed"})"));
}

TEST(PageCalls, ReplaceTextThatIsNotUtf8InTheAnswer) {
  const std::vector<std::string> answers = answers_to(OwnPages(), {kAppPage, true}, R"({"name":"setup_state"})",
                                                      [](std::string_view, const Json&, const CommandReply& reply) {
                                                        reply(CommandOutcome::failure("bad \xFF byte"));
                                                        return true;
                                                      });
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(Json::parse(answers[0]), Json::parse(R"({"error":"bad \ufffd byte"})"));
}

// A command may answer after the call has returned, as the desktop's shortcut service does.
TEST(PageCalls, AreAnsweredWhenALaterOutcomeArrives) {
  CommandReply held;
  std::vector<std::string> answers;
  answer_page_call(
      OwnPages(), kPermissions, {kAppPage, true}, R"({"name":"setup_state"})",
      [&held](std::string_view, const Json&, const CommandReply& reply) {
        held = reply;
        return true;
      },
      [&answers](const std::string& answer) { answers.push_back(answer); });
  EXPECT_TRUE(answers.empty());
  held(CommandOutcome::success(Json("later")));
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(Json::parse(answers[0]), Json::parse(R"({"ok":"later"})"));
}

}  // namespace
}  // namespace kesto
