/*
 * Builds the WebKitGTK context and view that show the app's own pages. A caller first makes the
 * context, which fixes where site data is kept and attaches the asset scheme, and then makes a
 * view in it. From then on control comes through signals: a handler turns WebKit's objects into
 * plain values, lets grant_permission, decide_navigation or editing_menu choose, and turns the
 * choice back into WebKit calls. The permission and navigation handlers share the address of the
 * caller's OwnPages as their user data; no copy is taken.
 */
#include "web_view_gtk.h"

#include <gtk/gtk.h>

#include <cmath>
#include <vector>

#include "scheme_handler_gtk.h"

namespace kesto {
namespace {

// Setting the level can raise the same notification again, so the comparison also ends the
// recursion: a zoom to 1.2 is put back to 1.0, and a nested call then finds a difference of 0 and
// does nothing. The tolerance keeps rounding from counting as a change.
void keep_zoom(WebKitWebView* view, GParamSpec*, gpointer) {
  if (std::fabs(webkit_web_view_get_zoom_level(view) - 1.0) > 1e-9) webkit_web_view_set_zoom_level(view, 1.0);
}

// WebKitGTK does not tell the frame of a permission request; WebKit refuses the microphone to
// frames of other origins on its own, and the document asking is what the view shows.
PageSource shown_page(WebKitWebView* view) {
  // WebKit may give a null address, for instance before anything was loaded; the policy then gets
  // empty text.
  const gchar* uri = webkit_web_view_get_uri(view);
  return {uri ? uri : "", true};
}

// Reduces a request to what the policy needs, by its run-time GObject type. A type not tested for
// here becomes `other`, so the policy still decides on it.
PermissionRequest describe(WebKitPermissionRequest* request) {
  using Kind = PermissionRequest::Kind;
  if (WEBKIT_IS_USER_MEDIA_PERMISSION_REQUEST(request)) {
    // One request may ask for several devices at once, a call with picture wanting both audio and
    // video, so each is a flag of its own.
    auto* media = WEBKIT_USER_MEDIA_PERMISSION_REQUEST(request);
    return {.kind = Kind::media_capture,
            .audio = webkit_user_media_permission_is_for_audio_device(media) != FALSE,
            .video = webkit_user_media_permission_is_for_video_device(media) != FALSE,
            .display = webkit_user_media_permission_is_for_display_device(media) != FALSE};
  }
  if (WEBKIT_IS_DEVICE_INFO_PERMISSION_REQUEST(request)) return {.kind = Kind::device_listing};
  if (WEBKIT_IS_CLIPBOARD_PERMISSION_REQUEST(request)) return {.kind = Kind::clipboard_read};
  return {.kind = Kind::other};
}

// Each request is answered before the handler returns, so no reference to it has to be kept. TRUE
// tells WebKit that it was handled.
gboolean on_permission_request(WebKitWebView* view, WebKitPermissionRequest* request, gpointer own) {
  if (grant_permission(*static_cast<const OwnPages*>(own), shown_page(view), describe(request)))
    webkit_permission_request_allow(request);
  else
    webkit_permission_request_deny(request);
  return TRUE;
}

gboolean on_decide_policy(WebKitWebView* view, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                          gpointer own) {
  // This test must come before the cast below: the two types let through carry a
  // WebKitNavigationPolicyDecision, while a response decision is another class. FALSE leaves the
  // others to WebKit's default.
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION)
    return FALSE;
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const gchar* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  const NavigationKind kind =
      type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION ? NavigationKind::in_view : NavigationKind::new_window;
  const bool gesture = webkit_navigation_action_is_user_gesture(action) != FALSE;
  switch (decide_navigation(*static_cast<const OwnPages*>(own), kind, uri ? uri : "", gesture)) {
    // FALSE hands the decision back to WebKit, which goes ahead by default. The other two verdicts
    // leave the switch and are ignored below.
    case NavigationVerdict::load: return FALSE;
    case NavigationVerdict::open_outside: {
      // The toplevel of a view that sits in no window is not a GtkWindow, so the type is checked;
      // GTK accepts a null parent.
      GtkWidget* window = gtk_widget_get_toplevel(GTK_WIDGET(view));
      gtk_show_uri_on_window(GTK_IS_WINDOW(window) ? GTK_WINDOW(window) : nullptr, uri, GDK_CURRENT_TIME, nullptr);
      break;
    }
    case NavigationVerdict::refuse:
#ifndef NDEBUG
      g_message("refused a navigation to %s%s", uri ? uri : "", gesture ? "" : " that no user action started");
#endif
      break;
  }
  // Reached for both opened and refused addresses: the view stays on its page. TRUE keeps later
  // handlers from deciding a second time.
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

// The inverse of stock_action_of for the four editing actions. Both switches must be extended
// together: an action known only here would pass the policy and then come back as no action.
MenuAction action_of(WebKitContextMenuItem* item) {
  switch (webkit_context_menu_item_get_stock_action(item)) {
    case WEBKIT_CONTEXT_MENU_ACTION_CUT: return MenuAction::cut;
    case WEBKIT_CONTEXT_MENU_ACTION_COPY: return MenuAction::copy;
    case WEBKIT_CONTEXT_MENU_ACTION_PASTE: return MenuAction::paste;
    case WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL: return MenuAction::select_all;
    default: return MenuAction::other;
  }
}

WebKitContextMenuAction stock_action_of(MenuAction action) {
  switch (action) {
    case MenuAction::cut: return WEBKIT_CONTEXT_MENU_ACTION_CUT;
    case MenuAction::copy: return WEBKIT_CONTEXT_MENU_ACTION_COPY;
    case MenuAction::paste: return WEBKIT_CONTEXT_MENU_ACTION_PASTE;
    case MenuAction::select_all: return WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL;
    case MenuAction::other: break;
  }
  // Only `other` gets here, as it stands for many stock items and cannot be turned back into one.
  return WEBKIT_CONTEXT_MENU_ACTION_NO_ACTION;
}

// Answers true, showing no menu, when nothing is left of it.
gboolean on_context_menu(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult* hit, gpointer) {
  std::vector<MenuAction> offered;
  for (GList* item = webkit_context_menu_get_items(menu); item; item = item->next)
    offered.push_back(action_of(WEBKIT_CONTEXT_MENU_ITEM(item->data)));
  const std::vector<MenuAction> kept = editing_menu(webkit_hit_test_result_context_is_editable(hit) != FALSE,
                                                    webkit_hit_test_result_context_is_selection(hit) != FALSE, offered);
  // The items are dropped only after their actions were copied into `offered` as plain values. The
  // menu is then refilled with new stock items in the order of `kept`.
  webkit_context_menu_remove_all(menu);
  for (const MenuAction action : kept)
    webkit_context_menu_append(menu, webkit_context_menu_item_new_from_stock_action(stock_action_of(action)));
  return kept.empty();
}

}  // namespace

GObjectPtr<WebKitWebContext> create_web_context(const WindowDescription& window, const AssetTable& assets) {
  GObjectPtr<WebKitWebsiteDataManager> data_manager(nullptr);
  // Persistent data goes to a "kesto" folder under the user's data folder and another under the
  // cache folder. The ephemeral manager keeps everything in memory, so it ends with the context.
  if (window.persistent_web_data) {
    const OwnedText data_dir(g_build_filename(g_get_user_data_dir(), "kesto", nullptr));
    const OwnedText cache_dir(g_build_filename(g_get_user_cache_dir(), "kesto", nullptr));
    data_manager.reset(webkit_website_data_manager_new("base-data-directory", data_dir.get(), "base-cache-directory",
                                                       cache_dir.get(), nullptr));
  } else {
    data_manager.reset(webkit_website_data_manager_new_ephemeral());
  }
  // The data manager can be given only when the context is constructed, so it is made first. The
  // context holds a reference of its own, and the local one may go on return.
  GObjectPtr<WebKitWebContext> context(webkit_web_context_new_with_website_data_manager(data_manager.get()));
  serve_assets(context.get(), assets);
  return context;
}

WebKitWebView* create_web_view(WebKitWebContext* context, WebKitUserContentManager* content,
                               const WindowDescription& window, const OwnPages& own) {
  // Script may copy on a user action, which needs no setting; it never reads the clipboard.
  GObjectPtr<WebKitSettings> settings(webkit_settings_new_with_settings(
      "enable-developer-extras", window.developer_tools, "enable-media-stream", TRUE, "enable-mediasource", TRUE,
      "enable-webaudio", TRUE, "enable-webgl", TRUE, "media-playback-requires-user-gesture", FALSE,
      "javascript-can-access-clipboard", FALSE, nullptr));
  // Replies after a wake word are spoken with no click or key before them; WebKit's default
  // policy refuses such playback with sound.
  GObjectPtr<WebKitWebsitePolicies> policies(
      webkit_website_policies_new_with_policies("autoplay", WEBKIT_AUTOPLAY_ALLOW, nullptr));
  // The context, content manager and website policies are construct-only properties, so they are
  // passed here and cannot be set on a finished view. The result is a new widget with a floating
  // reference, which the container it is added to takes over.
  auto* view =
      WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", content,
                                   "settings", settings.get(), "website-policies", policies.get(), nullptr));

  // With keyboard_zoom on, nothing is connected and a changed zoom level stays.
  if (!window.keyboard_zoom) g_signal_connect(view, "notify::zoom-level", G_CALLBACK(keep_zoom), nullptr);
  // GLib's user data is a pointer to non-const. The handlers cast it back to const, so the pages
  // are never written through it.
  auto* own_pages = const_cast<OwnPages*>(&own);
  g_signal_connect(view, "permission-request", G_CALLBACK(on_permission_request), own_pages);
  g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), own_pages);
  g_signal_connect(view, "context-menu", G_CALLBACK(on_context_menu), nullptr);
  return view;
}

}  // namespace kesto
