#pragma once
#include <webkit2/webkit2.h>

#include <memory>
#include <string>

#include "app_context.h"
#include "event_sink.h"
#include "page_calls.h"
#include "page_policy.h"
#include "script_batch.h"

namespace kesto {

// Events may come from runner threads; they are handed to the main loop, which owns the view, in
// batches: one main-loop callback carries every event emitted before it runs.
class GtkEventSink final : public EventSink, public std::enable_shared_from_this<GtkEventSink> {
public:
  void emit(std::string_view event, const Json& payload) noexcept override;

  // Deliveries still queued when the view goes find no view instead of a destroyed one.
  void attach(WebKitWebView* view);

private:
  static gboolean deliver(gpointer data);

  ScriptBatch batch_;
  WebKitWebView* view_ = nullptr;  // touched on the main thread only
};

// The page's channels to the host: its calls, answered through `dispatch` when its permissions
// allow them, and its window drags. Outlives the views it is installed in.
class PageBridge {
public:
  PageBridge(const OwnPages& own, const PagePermissions& permissions, CommandDispatch dispatch)
      : own_(own), permissions_(permissions), dispatch_(std::move(dispatch)) {}
  PageBridge(const PageBridge&) = delete;
  PageBridge& operator=(const PageBridge&) = delete;

  // The channel scripts and their handlers; before the view loads.
  void install(WebKitUserContentManager* content);
  // The view whose window the page moves.
  void attach(WebKitWebView* view) { view_ = view; }

private:
  static gboolean on_invoke(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                            gpointer self);
  static void on_window_message(WebKitUserContentManager*, WebKitJavascriptResult*, gpointer self);

  const OwnPages& own_;
  const PagePermissions& permissions_;
  CommandDispatch dispatch_;
  WebKitWebView* view_ = nullptr;
};

}  // namespace kesto
