#include "notifications.h"

#include <gtest/gtest.h>

#include <memory>

#include "commands.h"

namespace kesto {
namespace {

struct FakeNotifier final : Notifier {
  std::vector<std::string> asked;
  void show(const DesktopNotification& notification) override {
    std::string line = "show " + notification.id + " | " + notification.title + " | " + notification.body;
    for (const auto& button : notification.buttons) line += " | " + button.action + "=" + button.label;
    asked.push_back(line);
  }
  void withdraw(const std::string& id) override { asked.push_back("withdraw " + id); }
};

// One call to a notification command: what it is given, what the page is answered, and what
// reached the desktop ("" for nothing).
struct NotificationCase {
  const char* name;
  const char* command;
  const char* args;
  const char* answer;  // {"ok": ...} or {"error": ...}
  const char* shown;
  friend void PrintTo(const NotificationCase& c, std::ostream* os) { *os << c.name; }
};

class NotificationCommand : public ::testing::TestWithParam<NotificationCase> {};

Json answered(const CommandOutcome& outcome) {
  return outcome.ok ? Json{{"ok", outcome.value}} : Json{{"error", outcome.value}};
}

TEST_P(NotificationCommand, ReachesTheDesktopOnlyWhenWhole) {
  const NotificationCase& c = GetParam();
  auto notifier = std::make_shared<FakeNotifier>();
  CommandEnvironment environment = default_command_environment();
  environment.notifier = notifier;
  const CommandHandler handler(std::move(environment), nullptr);
  std::optional<CommandOutcome> outcome;
  EXPECT_TRUE(handler.handle(c.command, Json::parse(c.args), [&](CommandOutcome given) { outcome = given; }));
  ASSERT_TRUE(outcome);
  EXPECT_EQ(answered(*outcome), Json::parse(c.answer));
  EXPECT_EQ(notifier->asked.empty() ? "" : notifier->asked.front(), std::string(c.shown));
  EXPECT_LE(notifier->asked.size(), 1u);
}

constexpr char kBadId[] = R"({"error":"The notification id is a text of 1 to 64 letters, digits and . _ : -"})";
constexpr char kBadTitle[] = R"({"error":"The notification title is a text of 1 to 256 bytes without NUL"})";
constexpr char kBadBody[] = R"({"error":"The notification body is a text of up to 4096 bytes without NUL"})";
constexpr char kBadButtons[] = R"({"error":"The notification buttons are a list of up to 3"})";
constexpr char kBadButton[] =
    R"({"error":"A notification button is {\"action\": a-z and - (up to 32, not \"open\"), \"label\": text (up to 64 bytes)}"})";

INSTANTIATE_TEST_SUITE_P(
    Notifications, NotificationCommand,
    ::testing::Values(
        NotificationCase{"approval_with_three_buttons", "notify",
                         R"({"id":"approval-3","title":"Kesto needs your approval","body":"Send the invoice",
                             "buttons":[{"action":"approve","label":"Approve"},{"action":"always","label":"Always"},
                                        {"action":"deny","label":"Deny"}]})",
                         R"({"ok":null})",
                         "show approval-3 | Kesto needs your approval | Send the invoice | approve=Approve | "
                         "always=Always | deny=Deny"},
        NotificationCase{"without_body_or_buttons", "notify", R"({"id":"bridge","title":"The Bridge is away"})",
                         R"({"ok":null})", "show bridge | The Bridge is away | "},
        NotificationCase{"empty_body", "notify", R"({"id":"m:1","title":"t","body":""})", R"({"ok":null})",
                         "show m:1 | t | "},
        NotificationCase{"withdrawn", "withdraw_notification", R"({"id":"approval-3"})", R"({"ok":null})",
                         "withdraw approval-3"},
        NotificationCase{"no_id", "notify", R"({"title":"t"})", kBadId, ""},
        NotificationCase{"empty_id", "notify", R"({"id":"","title":"t"})", kBadId, ""},
        NotificationCase{"id_with_a_space", "notify", R"({"id":"a b","title":"t"})", kBadId, ""},
        NotificationCase{"id_as_number", "notify", R"({"id":7,"title":"t"})", kBadId, ""},
        NotificationCase{"id_too_long", "notify",
                         R"({"id":"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa","title":"t"})",
                         kBadId, ""},
        NotificationCase{"args_not_an_object", "notify", R"(["id","t"])", kBadId, ""},
        NotificationCase{"no_title", "notify", R"({"id":"a"})", kBadTitle, ""},
        NotificationCase{"empty_title", "notify", R"({"id":"a","title":""})", kBadTitle, ""},
        NotificationCase{"title_with_nul", "notify", R"({"id":"a","title":"a\u0000b"})", kBadTitle, ""},
        NotificationCase{"body_not_text", "notify", R"({"id":"a","title":"t","body":null})", kBadBody, ""},
        NotificationCase{"body_with_nul", "notify", R"({"id":"a","title":"t","body":"x\u0000"})", kBadBody, ""},
        NotificationCase{"buttons_not_a_list", "notify", R"({"id":"a","title":"t","buttons":{}})", kBadButtons, ""},
        NotificationCase{"four_buttons", "notify",
                         R"({"id":"a","title":"t","buttons":[{"action":"a","label":"A"},{"action":"b","label":"B"},
                             {"action":"c","label":"C"},{"action":"d","label":"D"}]})",
                         kBadButtons, ""},
        NotificationCase{"button_taking_the_click", "notify",
                         R"({"id":"a","title":"t","buttons":[{"action":"open","label":"Open"}]})", kBadButton, ""},
        NotificationCase{"button_action_with_a_dot", "notify",
                         R"({"id":"a","title":"t","buttons":[{"action":"app.quit","label":"Quit"}]})", kBadButton, ""},
        NotificationCase{"button_without_label", "notify", R"({"id":"a","title":"t","buttons":[{"action":"approve"}]})",
                         kBadButton, ""},
        NotificationCase{"button_not_an_object", "notify", R"({"id":"a","title":"t","buttons":["approve"]})",
                         kBadButton, ""},
        NotificationCase{"repeated_action", "notify",
                         R"({"id":"a","title":"t","buttons":[{"action":"deny","label":"Deny"},
                             {"action":"deny","label":"No"}]})",
                         R"({"error":"Each notification button has an action of its own"})", ""},
        NotificationCase{"withdrawal_without_id", "withdraw_notification", R"({})", kBadId, ""},
        NotificationCase{"withdrawal_of_a_bad_id", "withdraw_notification", R"({"id":"a/b"})", kBadId, ""}),
    [](const ::testing::TestParamInfo<NotificationCase>& case_info) { return std::string(case_info.param.name); });

TEST(NotificationCommands, TextsAtTheirLimitsPassAndOneByteMoreIsRefused) {
  const auto with = [](std::size_t id, std::size_t title, std::size_t body, std::size_t label) {
    return Json{{"id", std::string(id, 'i')},
                {"title", std::string(title, 't')},
                {"body", std::string(body, 'b')},
                {"buttons", Json::array({Json{{"action", std::string(32, 'a')}, {"label", std::string(label, 'l')}}})}};
  };
  EXPECT_TRUE(std::holds_alternative<DesktopNotification>(parse_notification(with(64, 256, 4096, 64))));
  for (const Json& over :
       {with(65, 256, 4096, 64), with(64, 257, 4096, 64), with(64, 256, 4097, 64), with(64, 256, 4096, 65)})
    EXPECT_TRUE(std::holds_alternative<std::string>(parse_notification(over))) << over.dump().substr(0, 80);
}

TEST(NotificationCommands, WithoutADesktopTheyFailAndOtherNamesAreNotTheirs) {
  const CommandHandler handler(default_command_environment(), nullptr);
  for (const auto& [name, args] : {std::pair{"notify", Json{{"id", "a"}, {"title", "t"}}},
                                   std::pair{"withdraw_notification", Json{{"id", "a"}}}}) {
    std::optional<CommandOutcome> outcome;
    EXPECT_TRUE(handler.handle(name, args, [&](CommandOutcome given) { outcome = given; }));
    ASSERT_TRUE(outcome);
    EXPECT_EQ(answered(*outcome), (Json{{"error", kNoNotifications}})) << name;
  }
  FakeNotifier notifier;
  for (const char* name : {"notification", "notify ", "Notify", "withdraw", "notification:action"})
    EXPECT_FALSE(answer_notification_command(&notifier, name, Json::object(), [](CommandOutcome) {
      ADD_FAILURE() << "answered";
    })) << name;
  EXPECT_TRUE(notifier.asked.empty());
}

TEST(NotificationCommands, TheActionReachesThePageAsIdAndAction) {
  EXPECT_EQ(notification_action_payload("approval-2", "deny").dump(), R"({"id":"approval-2","action":"deny"})");
}

}  // namespace
}  // namespace kesto
