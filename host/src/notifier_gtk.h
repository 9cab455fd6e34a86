#pragma once
#include <gio/gio.h>

#include <functional>
#include <memory>

#include "event_sink.h"
#include "notifications.h"

namespace kesto {

// Desktop notifications through the application (GNotification: the portal when sandboxed, else
// the desktop's notification service). A press on one of them reaches the page as the event
// kNotificationActionEvent; a press on the notification itself also presents the window.
class GtkNotifier final : public Notifier {
public:
  explicit GtkNotifier(std::shared_ptr<EventSink> events) : events_(std::move(events)) {}
  GtkNotifier(const GtkNotifier&) = delete;
  GtkNotifier& operator=(const GtkNotifier&) = delete;

  // Sends through `application` from now on; `present` brings the window to the front. Before
  // the application runs, as its action is installed on it.
  void attach(GApplication* application, std::function<void()> present);

  void show(const DesktopNotification& notification) override;
  void withdraw(const std::string& id) override;

private:
  static void on_action(GSimpleAction* action, GVariant* target, gpointer self);

  std::shared_ptr<EventSink> events_;
  GApplication* application_ = nullptr;  // outlives the notifier's use: it runs the loop
  std::function<void()> present_;
};

}  // namespace kesto
