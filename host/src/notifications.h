#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "commands.h"

namespace kesto {

struct NotificationButton {
  std::string action;  // what the page learns when it is pressed
  std::string label;
};

// A desktop notification as the page asks for it; a newer one with the same id takes its place.
struct DesktopNotification {
  std::string id;
  std::string title;
  std::string body;
  std::vector<NotificationButton> buttons;
};

// The action the page learns when the notification itself is clicked; no button may take it.
inline constexpr std::string_view kNotificationOpened = "open";
inline constexpr std::string_view kNotificationActionEvent = "notification:action";
inline constexpr std::size_t kMaxNotificationButtons = 3;

// {"id": text, "title": text, "body"?: text, "buttons"?: [{"action": text, "label": text}]}, or why not.
std::variant<DesktopNotification, std::string> parse_notification(const Json& args);

// {"id": text}: the id of the notification to withdraw; none when it is no such id.
std::optional<std::string> parse_withdrawal(const Json& args);

// What the page learns when a notification's button, or the notification, was pressed.
Json notification_action_payload(std::string_view id, std::string_view action);

// The desktop's notifications: shown, replaced and withdrawn by id.
class Notifier {
public:
  virtual ~Notifier() = default;
  virtual void show(const DesktopNotification& notification) = 0;
  virtual void withdraw(const std::string& id) = 0;
};

inline constexpr char kNoNotifications[] = "Desktop notifications are not available on this platform";

// Answers notify and withdraw_notification, null once handed to the notifier; false for other names.
bool answer_notification_command(Notifier* notifier, std::string_view name, const Json& args,
                                 const CommandReply& reply);

}  // namespace kesto
