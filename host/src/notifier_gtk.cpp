/*
 * Shows the page's notifications through GApplication and reports presses on them back as events.
 * attach installs one action on the application; show gives the notification and its buttons that
 * action with different targets, and on_action reads the target to learn what was pressed. Until
 * attach has run, show and withdraw do nothing.
 */
#include "notifier_gtk.h"

#include "glib_owned.h"

namespace kesto {
namespace {

// One application action for every press, its target naming the notification and the button.
constexpr char kActionName[] = "notification";
// The "app." prefix addresses the application's own actions; the rest must equal kActionName.
constexpr char kDetailedAction[] = "app.notification";
// Notification id, then button action. The arguments passed in show and the format read in
// on_action must keep this order.
constexpr char kTargetType[] = "(ss)";

}  // namespace

void GtkNotifier::attach(GApplication* application, std::function<void()> present) {
  application_ = application;
  present_ = std::move(present);
  const GObjectPtr<GSimpleAction> action(g_simple_action_new(kActionName, G_VARIANT_TYPE(kTargetType)));
  // The signal holds `this` without owning it, so the notifier must outlive the action's use.
  g_signal_connect(action.get(), "activate", G_CALLBACK(on_action), this);
  g_action_map_add_action(G_ACTION_MAP(application), G_ACTION(action.get()));
}

void GtkNotifier::show(const DesktopNotification& notification) {
  if (!application_) return;
  const GObjectPtr<GNotification> shown(g_notification_new(notification.title.c_str()));
  if (!notification.body.empty()) g_notification_set_body(shown.get(), notification.body.c_str());
  // GLib reads the target's strings up to their NUL, which a string_view does not promise, hence
  // the copy.
  const std::string opened(kNotificationOpened);
  g_notification_set_default_action_and_target(shown.get(), kDetailedAction, kTargetType, notification.id.c_str(),
                                               opened.c_str());
  for (const NotificationButton& button : notification.buttons)
    g_notification_add_button_with_target(shown.get(), button.label.c_str(), kDetailedAction, kTargetType,
                                          notification.id.c_str(), button.action.c_str());
  g_application_send_notification(application_, notification.id.c_str(), shown.get());
}

void GtkNotifier::withdraw(const std::string& id) {
  if (application_) g_application_withdraw_notification(application_, id.c_str());
}

void GtkNotifier::on_action(GSimpleAction*, GVariant* target, gpointer self) {
  auto* notifier = static_cast<GtkNotifier*>(self);
  const gchar* id = nullptr;
  const gchar* action = nullptr;
  // "&s" borrows both texts from `target`, so they are not freed here and must not be kept after
  // it.
  g_variant_get(target, "(&s&s)", &id, &action);
  if (action == kNotificationOpened && notifier->present_) notifier->present_();
  notifier->events_->emit(kNotificationActionEvent, notification_action_payload(id, action));
}

}  // namespace kesto
