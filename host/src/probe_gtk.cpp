#include <gtk/gtk.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "probe.h"

namespace kesto {
namespace {

const auto kProcessStart = std::chrono::steady_clock::now();

std::string read_script_named_by(const char* variable) {
  const char* path = std::getenv(variable);
  if (!path) return {};
  std::ifstream in(path);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void on_probe_message(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer view) {
  gchar* text = jsc_value_to_string(webkit_javascript_result_get_js_value(result));
  const std::string message = text ? text : "";
  g_free(text);
  if (message == "dom-content-loaded") {
    const std::chrono::duration<double, std::milli> elapsed = std::chrono::steady_clock::now() - kProcessStart;
    std::printf("dom-content-loaded %.1f\n", elapsed.count());
    const std::string script = read_script_named_by("KESTO_PROBE_SCRIPT");
    if (!script.empty())
      webkit_web_view_evaluate_javascript(WEBKIT_WEB_VIEW(view), script.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
                                          nullptr);
  } else if (message == "quit") {
    g_application_quit(g_application_get_default());
  } else {
    std::printf("probe %s\n", message.c_str());
  }
  std::fflush(stdout);
}

const char* menu_item_name(WebKitContextMenuItem* item) {
  switch (webkit_context_menu_item_get_stock_action(item)) {
    case WEBKIT_CONTEXT_MENU_ACTION_CUT: return "cut";
    case WEBKIT_CONTEXT_MENU_ACTION_COPY: return "copy";
    case WEBKIT_CONTEXT_MENU_ACTION_PASTE: return "paste";
    case WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL: return "select-all";
    default: return "other";
  }
}

// Runs after the window's own handler, and only when that one leaves a menu to show: prints
// its items.
gboolean on_context_menu(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult*, gpointer) {
  std::string items;
  for (GList* item = webkit_context_menu_get_items(menu); item; item = item->next)
    items += std::string(" ") + menu_item_name(WEBKIT_CONTEXT_MENU_ITEM(item->data));
  std::printf("probe context-menu%s\n", items.c_str());
  std::fflush(stdout);
  return FALSE;
}

void add_document_start_script(WebKitUserContentManager* content, const std::string& source) {
  WebKitUserScript* script = webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                    WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, script);
  webkit_user_script_unref(script);
}

}  // namespace

void install_probe(WebKitWebView* view, WebKitUserContentManager* content) {
  add_document_start_script(content,
                            "document.addEventListener('DOMContentLoaded', () => "
                            "window.webkit.messageHandlers.kestoProbe.postMessage('dom-content-loaded'));");
  // Runs before the page's own scripts, to watch what they do from the start.
  const std::string early = read_script_named_by("KESTO_PROBE_EARLY_SCRIPT");
  if (!early.empty()) add_document_start_script(content, early);
  g_signal_connect(content, "script-message-received::kestoProbe", G_CALLBACK(on_probe_message), view);
  webkit_user_content_manager_register_script_message_handler(content, "kestoProbe");
  webkit_settings_set_enable_write_console_messages_to_stdout(webkit_web_view_get_settings(view), TRUE);
  g_signal_connect(view, "context-menu", G_CALLBACK(on_context_menu), nullptr);
}

}  // namespace kesto
