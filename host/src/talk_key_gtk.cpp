/*
 * Picks the talk key's implementation by the kind of display when a key is first set, then passes
 * that call and later ones on to it; with none picked, clearing still succeeds and a combination
 * is refused.
 */
#include "talk_key_gtk.h"

#include <gdk/gdkx.h>
#ifdef GDK_WINDOWING_WAYLAND
#include <gdk/gdkwayland.h>
#endif

#include "talk_key_portal.h"

namespace kesto {
namespace {

class GtkTalkKey final : public TalkKeyGrab {
public:
  explicit GtkTalkKey(std::shared_ptr<EventSink> events) : events_(std::move(events)) {}

  void set(std::optional<KeyCombination> combination, Done done) override {
    if (!chosen_) choose();
    if (backend_) return backend_->set(std::move(combination), std::move(done));
    if (!combination) return done({TalkKeyResult::Kind::cleared, ""});
    done({TalkKeyResult::Kind::refused, kNoGlobalShortcuts});
  }

private:
  void choose() {
    // Set ahead of the checks, so a choice that yields no backend is final too and the session bus
    // is not asked again.
    chosen_ = true;
    GdkDisplay* display = gdk_display_get_default();
    if (display && GDK_IS_X11_DISPLAY(display)) {
      backend_ = create_x11_talk_key(display, events_);
#ifdef GDK_WINDOWING_WAYLAND
    } else if (display && GDK_IS_WAYLAND_DISPLAY(display)) {
      // Without a session bus there is no portal to ask either.
      if (GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr)) {
        backend_ = create_portal_talk_key(bus, events_);
        // The backend took a reference of its own in its constructor.
        g_object_unref(bus);
      }
#endif
    }
  }

  std::shared_ptr<EventSink> events_;
  bool chosen_ = false;
  std::unique_ptr<TalkKeyGrab> backend_;
};

}  // namespace

std::shared_ptr<TalkKeyGrab> create_gtk_talk_key(std::shared_ptr<EventSink> events) {
  return std::make_shared<GtkTalkKey>(std::move(events));
}

}  // namespace kesto
