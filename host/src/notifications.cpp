/*
 * Checks the page's requests to show or withdraw a desktop notification and passes the accepted
 * ones to a Notifier. answer_notification_command picks the command by name, a parser turns its
 * JSON into plain values or a refusal, and the reply carries that refusal or a null success.
 * Parsing stops at the first fault, so a refused request never reaches the notifier. Nothing is
 * kept between calls.
 */
#include "notifications.h"

#include <algorithm>

namespace kesto {
namespace {

// The refusal texts below spell these limits out as literals, so a changed limit needs its text
// changed too.
constexpr std::size_t kMaxIdBytes = 64;
constexpr std::size_t kMaxTitleBytes = 256;
constexpr std::size_t kMaxBodyBytes = 4096;
constexpr std::size_t kMaxActionBytes = 32;
constexpr std::size_t kMaxLabelBytes = 64;

// Plain ASCII ranges do not depend on the locale, and they refuse every byte of a multi-byte UTF-8
// character.
bool is_id_character(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
         c == '.' || c == ':';
}

bool is_action_character(char c) { return (c >= 'a' && c <= 'z') || c == '-'; }

// A member that is text within `limit` bytes, without NUL (the desktop would cut it there), and
// not empty unless `may_be_empty`.
const std::string* text_member(const Json& object, const char* name, std::size_t limit, bool may_be_empty) {
  const auto found = object.find(name);
  if (found == object.end() || !found->is_string()) return nullptr;
  const auto& text = found->get_ref<const std::string&>();
  // Sizes count bytes, not characters: a title of 100 three-byte characters is 300 bytes and is
  // refused at the limit of 256.
  if ((text.empty() && !may_be_empty) || text.size() > limit || text.find('\0') != std::string::npos) return nullptr;
  // Points into `object`, so the caller copies the text if it must outlive the JSON.
  return &text;
}

const std::string* id_member(const Json& args) {
  const std::string* id = args.is_object() ? text_member(args, "id", kMaxIdBytes, false) : nullptr;
  return id && std::all_of(id->begin(), id->end(), is_id_character) ? id : nullptr;
}

constexpr char kBadId[] = "The notification id is a text of 1 to 64 letters, digits and . _ : -";

std::variant<NotificationButton, std::string> parse_button(const Json& button) {
  constexpr char kBadButton[] =
      "A notification button is {\"action\": a-z and - (up to 32, not \"open\"), \"label\": text (up to 64 bytes)}";
  if (!button.is_object()) return kBadButton;
  const std::string* action = text_member(button, "action", kMaxActionBytes, false);
  const std::string* label = text_member(button, "label", kMaxLabelBytes, false);
  // "open" would pass the character check, so it is refused by name: a press on such a button
  // would look to the page like a click on the notification itself.
  if (!action || !label || *action == kNotificationOpened ||
      !std::all_of(action->begin(), action->end(), is_action_character))
    return kBadButton;
  return NotificationButton{*action, *label};
}

}  // namespace

std::variant<DesktopNotification, std::string> parse_notification(const Json& args) {
  const std::string* id = id_member(args);
  if (!id) return kBadId;
  DesktopNotification notification{.id = *id, .title = {}, .body = {}, .buttons = {}};
  const std::string* title = text_member(args, "title", kMaxTitleBytes, false);
  if (!title) return "The notification title is a text of 1 to 256 bytes without NUL";
  notification.title = *title;
  // Absent and null differ: without the member the body stays empty, while "body": null is refused
  // because it is not text.
  if (args.contains("body")) {
    const std::string* body = text_member(args, "body", kMaxBodyBytes, true);
    if (!body) return "The notification body is a text of up to 4096 bytes without NUL";
    notification.body = *body;
  }
  if (!args.contains("buttons")) return notification;
  // On a const Json, operator[] must not be given a missing key; the contains check above rules
  // that out.
  const Json& buttons = args["buttons"];
  if (!buttons.is_array() || buttons.size() > kMaxNotificationButtons)
    return "The notification buttons are a list of up to 3";
  for (const Json& entry : buttons) {
    auto button = parse_button(entry);
    if (auto* reason = std::get_if<std::string>(&button)) return std::move(*reason);
    auto& parsed = std::get<NotificationButton>(button);
    // The action is all that tells the page which button was pressed, so two buttons of one
    // notification cannot share it. With at most 3 buttons this makes no more than 0 + 1 + 2
    // comparisons.
    const bool repeated = std::any_of(notification.buttons.begin(), notification.buttons.end(),
                                      [&](const NotificationButton& held) { return held.action == parsed.action; });
    if (repeated) return "Each notification button has an action of its own";
    notification.buttons.push_back(std::move(parsed));
  }
  return notification;
}

std::optional<std::string> parse_withdrawal(const Json& args) {
  const std::string* id = id_member(args);
  return id ? std::optional<std::string>(*id) : std::nullopt;
}

Json notification_action_payload(std::string_view id, std::string_view action) {
  return Json{{"id", std::string(id)}, {"action", std::string(action)}};
}

namespace {

// The arguments are checked before the notifier, so a malformed request gets its own reason even
// where there are no notifications.
CommandOutcome notify(Notifier* notifier, const Json& args) {
  auto parsed = parse_notification(args);
  if (auto* reason = std::get_if<std::string>(&parsed)) return CommandOutcome::failure(std::move(*reason));
  if (!notifier) return CommandOutcome::failure(kNoNotifications);
  notifier->show(std::get<DesktopNotification>(parsed));
  return CommandOutcome::success(nullptr);
}

CommandOutcome withdraw(Notifier* notifier, const Json& args) {
  const std::optional<std::string> id = parse_withdrawal(args);
  if (!id) return CommandOutcome::failure(kBadId);
  if (!notifier) return CommandOutcome::failure(kNoNotifications);
  notifier->withdraw(*id);
  return CommandOutcome::success(nullptr);
}

}  // namespace

// For the two names handled here `reply` is called once, before this returns; for other names it
// is left uncalled.
bool answer_notification_command(Notifier* notifier, std::string_view name, const Json& args,
                                 const CommandReply& reply) {
  if (name == "notify")
    reply(notify(notifier, args));
  else if (name == "withdraw_notification")
    reply(withdraw(notifier, args));
  else
    return false;
  return true;
}

}  // namespace kesto
