#pragma once
#include <gio/gio.h>

#include <memory>

#include "event_sink.h"
#include "talk_key.h"

namespace kesto {

// The talk key through the desktop's global shortcuts portal (org.freedesktop.portal
// .GlobalShortcuts), for displays where programs cannot grab keys themselves. Each set() opens a
// session of its own and asks the desktop to bind the one shortcut, offering the combination; the
// desktop may ask the user and answers with the trigger it bound. Calls and signals run on the
// main context of the thread that created it.
std::unique_ptr<TalkKeyGrab> create_portal_talk_key(GDBusConnection* bus, std::shared_ptr<EventSink> events);

inline constexpr char kNoGlobalShortcuts[] =
    "This desktop offers no global shortcuts, so talking from any app is not available here";

}  // namespace kesto
