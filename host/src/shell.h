#pragma once
#include <memory>

#include "app_context.h"
#include "commands.h"
#include "event_sink.h"
#include "notifications.h"
#include "press_listener.h"
#include "talk_key.h"

namespace kesto {

// The platform window shell: one window with a web view that shows the embedded interface,
// carries page calls to the command handler and events back to the page.
class Shell {
public:
  virtual ~Shell() = default;

  // Emits to the page of the window; usable from any thread, before and after the loop runs.
  virtual std::shared_ptr<EventSink> events() = 0;

  // The global talk key of this platform, reporting to events(); none where there is no such
  // thing. Usable once the loop runs.
  virtual std::shared_ptr<TalkKeyGrab> talk_key() = 0;

  // The desktop's notifications through the application, reporting presses to events(). Usable
  // once the loop runs; before that, what it is asked to show is dropped.
  virtual std::shared_ptr<Notifier> notifier() = 0;

  virtual void register_commands(std::unique_ptr<CommandHandler> handler) = 0;

  // Tells `listener` of the presses on the page and of the talk key's, before the page hears of them.
  virtual void listen_to_presses(std::shared_ptr<PressListener> listener) = 0;

  // Opens the window and runs the event loop until the application ends. Throws
  // std::runtime_error when the loop cannot start.
  virtual void run(const AppContext& context) = 0;
};

// A shell with the platform's defaults and no plug-ins.
std::unique_ptr<Shell> create_shell();

}  // namespace kesto
