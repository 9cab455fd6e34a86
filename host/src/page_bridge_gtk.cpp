/*
 * Connects the web view with the host in both directions. Events go out through GtkEventSink,
 * which collects them as scripts and runs them in the view from an idle callback on the main loop.
 * Calls come in through PageBridge, whose install adds the channel scripts and the handlers; a
 * call is passed on with its frame and text, and OpenReply keeps it answerable until the command
 * is done. Window drags take a second channel, which sends no reply.
 */
#include "page_bridge_gtk.h"

#include <gtk/gtk.h>

#include "glib_owned.h"
#include "page_bridge.h"

namespace kesto {

void GtkEventSink::emit(std::string_view event, const Json& payload) noexcept {
  try {
    // A false result means no further callback is needed, as one callback carries every event
    // emitted before it runs.
    if (!batch_.add(event_dispatch_script(event, payload))) return;
    // The callback's data is a bare pointer, so a shared_ptr on the heap keeps the sink alive
    // until deliver runs. shared_from_this requires that a shared_ptr already owns the sink.
    auto sink = std::make_unique<std::shared_ptr<GtkEventSink>>(shared_from_this());
    g_idle_add(deliver, sink.release());
  } catch (...) {
    // A lost event is not reported back to the emitter.
  }
}

void GtkEventSink::attach(WebKitWebView* view) {
  view_ = view;
  // Swapped, so the handler gets the sink as its first argument. The signal takes no reference:
  // the sink must still exist when the view is destroyed.
  g_signal_connect_swapped(view, "destroy", G_CALLBACK(+[](GtkEventSink* sink) { sink->view_ = nullptr; }), this);
}

gboolean GtkEventSink::deliver(gpointer data) {
  // Takes back what emit released, so the reference is dropped on return.
  const std::unique_ptr<std::shared_ptr<GtkEventSink>> sink(static_cast<std::shared_ptr<GtkEventSink>*>(data));
  // The batch is emptied even when the view is gone; its events are then dropped.
  const std::string scripts = (*sink)->batch_.take();
  if (WebKitWebView* view = (*sink)->view_)
    webkit_web_view_evaluate_javascript(view, scripts.c_str(), static_cast<gssize>(scripts.size()), nullptr, nullptr,
                                        nullptr, nullptr, nullptr);
  // The callback must not run again, as its data is freed on return.
  return G_SOURCE_REMOVE;
}

namespace {

// Into the page's own world when `world` is null.
void add_script(WebKitUserContentManager* content, std::string_view source, WebKitUserContentInjectedFrames frames,
                const char* world) {
  const std::string text(source);
  constexpr auto time = WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START;
  WebKitUserScript* script = world
                                 ? webkit_user_script_new_for_world(text.c_str(), frames, time, world, nullptr, nullptr)
                                 : webkit_user_script_new(text.c_str(), frames, time, nullptr, nullptr);
  // The manager keeps its own reference, so ours is dropped below.
  webkit_user_content_manager_add_script(content, script);
  webkit_user_script_unref(script);
}

// The page's call stays open until its command answers, which may be after this returns.
class OpenReply {
public:
  // Both objects are only lent to the signal handler, so each gets a reference of its own. Copying
  // is deleted because a second destructor would release the reply again.
  OpenReply(WebKitScriptMessageReply* reply, JSCContext* context)
      : reply_(webkit_script_message_reply_ref(reply)), context_(JSC_CONTEXT(g_object_ref(context))) {}
  OpenReply(const OpenReply&) = delete;
  OpenReply& operator=(const OpenReply&) = delete;
  ~OpenReply() { webkit_script_message_reply_unref(reply_); }

  void answer(const std::string& text) const {
    // The answer is made in the context the call came from.
    GObjectPtr<JSCValue> value(jsc_value_new_string(context_.get(), text.c_str()));
    webkit_script_message_reply_return_value(reply_, value.get());
  }

private:
  WebKitScriptMessageReply* reply_;
  GObjectPtr<JSCContext> context_;
};

// The text of a message's member, empty when it has none.
std::string text_member(JSCValue* message, const char* name) {
  if (!jsc_value_is_object(message)) return {};
  const GObjectPtr<JSCValue> value(jsc_value_object_get_property(message, name));
  // Other types are not converted: a "call" of 5 reads as empty, not as "5".
  if (!value || !jsc_value_is_string(value.get())) return {};
  const OwnedText text(jsc_value_to_string(value.get()));
  return text ? text.get() : "";
}

// The frame a message comes from, as the channel script saw it from the host's world.
struct MessageFrame {
  std::string uri;
  bool main;
  PageSource source() const { return {uri, main}; }
};

MessageFrame frame_of(JSCValue* message) {
  if (!jsc_value_is_object(message)) return {"", false};
  const GObjectPtr<JSCValue> main(jsc_value_object_get_property(message, "main"));
  // Only a real boolean true counts as the main frame; jsc_value_to_boolean alone would also
  // accept 1 or any non-empty text.
  return {text_member(message, "uri"), main && jsc_value_is_boolean(main.get()) && jsc_value_to_boolean(main.get())};
}

}  // namespace

// The channels live in a script world of their own, which no script of the page reaches; only the
// main frame has window.kestoHost to call them through.
void PageBridge::install(WebKitUserContentManager* content) {
  add_script(content, page_channel_script(), WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES, kHostWorld);
  add_script(content, page_host_script(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME, nullptr);
  // Each signal is connected before its channel is registered, so no message can arrive without a
  // handler. The signal's detail is the channel's name.
  g_signal_connect(content, (std::string("script-message-with-reply-received::") + kInvokeChannel).c_str(),
                   G_CALLBACK(on_invoke), this);
  webkit_user_content_manager_register_script_message_handler_with_reply(content, kInvokeChannel, kHostWorld);
  g_signal_connect(content, (std::string("script-message-received::") + kWindowChannel).c_str(),
                   G_CALLBACK(on_window_message), this);
  webkit_user_content_manager_register_script_message_handler_in_world(content, kWindowChannel, kHostWorld);
}

gboolean PageBridge::on_invoke(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                               gpointer self) {
  const auto* bridge = static_cast<PageBridge*>(self);
  // Shared, because the callback below may be copied and OpenReply may not; the reply is released
  // with the last copy.
  auto open = std::make_shared<OpenReply>(reply, jsc_value_get_context(message));
  const MessageFrame frame = frame_of(message);
  answer_page_call(bridge->own_, bridge->permissions_, frame.source(), text_member(message, "call"), bridge->dispatch_,
                   [open](const std::string& answer) { open->answer(answer); });
  // TRUE tells WebKit that the reply is handled here, even if the answer comes later.
  return TRUE;
}

void PageBridge::on_window_message(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer self) {
  const auto* bridge = static_cast<PageBridge*>(self);
  JSCValue* message = webkit_javascript_result_get_js_value(result);
  const MessageFrame frame = frame_of(message);
  // Messages from frames that `own_` does not accept, and actions other than "drag", are ignored
  // without an answer.
  if (!bridge->own_.trusts(frame.source()) || text_member(message, "action") != "drag") return;
  GdkSeat* seat = gdk_display_get_default_seat(gdk_display_get_default());
  GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
  GtkWidget* window = bridge->view_ ? gtk_widget_get_toplevel(GTK_WIDGET(bridge->view_)) : nullptr;
  // A view outside a window is its own toplevel, so the type is checked before the cast; the macro
  // is also false for null.
  if (!GTK_IS_WINDOW(window) || !pointer) return;
  gint x = 0, y = 0;
  // Read from the device because the message brings no position; these are root window
  // coordinates, which the move drag expects.
  gdk_device_get_position(pointer, nullptr, &x, &y);
  gtk_window_begin_move_drag(GTK_WINDOW(window), 1, x, y, gtk_get_current_event_time());
}

}  // namespace kesto
