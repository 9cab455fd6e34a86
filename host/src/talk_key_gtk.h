#pragma once
#include <gdk/gdk.h>

#include <memory>

#include "event_sink.h"
#include "talk_key.h"

namespace kesto {

// The talk key of the GTK shell: on X11 a grab on the root window, on Wayland the desktop's
// global shortcuts, chosen by the display at the first set() (the display opens when the
// window's loop starts); elsewhere every set() is refused.
std::shared_ptr<TalkKeyGrab> create_gtk_talk_key(std::shared_ptr<EventSink> events);

// A passive grab of the combination, with every state of the lock keys, on the root window.
std::unique_ptr<TalkKeyGrab> create_x11_talk_key(GdkDisplay* display, std::shared_ptr<EventSink> events);

}  // namespace kesto
