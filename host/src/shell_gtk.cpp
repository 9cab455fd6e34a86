// The window shell on Linux: GTK 3 and WebKitGTK.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "bundle_paths.h"
#include "glib_owned.h"
#include "page_bridge.h"
#include "page_calls.h"
#include "page_policy.h"
#include "probe.h"
#include "shell.h"
#include "talk_key_gtk.h"

namespace kesto {
namespace {

#ifdef KESTO_DEV_SERVER
// A development build shows the interface from the dev server, so edits appear without a rebuild.
constexpr std::string_view kDevServer = KESTO_DEV_SERVER;
#else
constexpr std::string_view kDevServer;
#endif

std::string page_address(const AppContext& context) {
  return kDevServer.empty() ? std::string(kPageOrigin) + "/" + context.window.content : std::string(kDevServer);
}

// Events may come from runner threads; they are handed to the main loop, which owns the view.
class GtkEventSink final : public EventSink, public std::enable_shared_from_this<GtkEventSink> {
public:
  void emit(std::string_view event, const Json& payload) noexcept override {
    try {
      auto delivery = std::make_unique<Delivery>(Delivery{shared_from_this(), event_dispatch_script(event, payload)});
      g_idle_add(deliver, delivery.release());
    } catch (...) {
      // A lost event is not reported back to the emitter.
    }
  }

  // Deliveries still queued when the window goes find no view instead of a destroyed one.
  void attach(WebKitWebView* view) {
    view_ = view;
    g_signal_connect_swapped(view, "destroy", G_CALLBACK(+[](GtkEventSink* sink) { sink->view_ = nullptr; }), this);
  }

private:
  struct Delivery {
    std::shared_ptr<GtkEventSink> sink;
    std::string script;
  };

  static gboolean deliver(gpointer data) {
    const std::unique_ptr<Delivery> delivery(static_cast<Delivery*>(data));
    if (WebKitWebView* view = delivery->sink->view_)
      webkit_web_view_evaluate_javascript(view, delivery->script.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
                                          nullptr);
    return G_SOURCE_REMOVE;
  }

  WebKitWebView* view_ = nullptr;  // touched on the main thread only
};

class GtkShell final : public Shell {
public:
  std::shared_ptr<EventSink> events() override { return events_; }

  std::shared_ptr<TalkKeyGrab> talk_key() override { return talk_key_; }

  void register_commands(std::unique_ptr<CommandHandler> handler) override { commands_ = std::move(handler); }

  void run(const AppContext& context) override {
    if (!gtk_init_check(nullptr, nullptr)) throw std::runtime_error("cannot open the display");
    context_ = &context;
    g_set_application_name(context.identity.product_name.c_str());
    g_object_set(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", context.window.theme == Theme::dark,
                 nullptr);

    WebKitWebView* view = create_web_view(context);
    view_ = view;
    GtkWidget* window = create_window(context, GTK_WIDGET(view));
    window_ = GTK_WINDOW(window);
    events_->attach(view);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);

    webkit_web_view_load_uri(view, page_address(context).c_str());
    gtk_widget_show_all(window);
    gtk_window_present(window_);
    gtk_main();
  }

private:
  WebKitWebView* create_web_view(const AppContext& context) {
    GObjectPtr<WebKitWebsiteDataManager> data_manager(nullptr);
    if (context.window.persistent_web_data) {
      const OwnedText data_dir(g_build_filename(g_get_user_data_dir(), "kesto", nullptr));
      const OwnedText cache_dir(g_build_filename(g_get_user_cache_dir(), "kesto", nullptr));
      data_manager.reset(webkit_website_data_manager_new("base-data-directory", data_dir.get(), "base-cache-directory",
                                                         cache_dir.get(), nullptr));
    } else {
      data_manager.reset(webkit_website_data_manager_new_ephemeral());
    }
    web_context_.reset(webkit_web_context_new_with_website_data_manager(data_manager.get()));
    webkit_web_context_register_uri_scheme(web_context_.get(), kPageScheme, serve_asset, this, nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(web_context_.get());
    webkit_security_manager_register_uri_scheme_as_secure(security, kPageScheme);
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kPageScheme);

    // The channels live in a script world of their own, filled only in the main frame: no other
    // frame, and no script of the page, reaches them but through window.kestoHost.
    WebKitUserContentManager* content = webkit_user_content_manager_new();
    add_top_frame_script(content, page_channel_script(), kHostWorld);
    add_top_frame_script(content, page_host_script(), nullptr);
    g_signal_connect(content, (std::string("script-message-with-reply-received::") + kInvokeChannel).c_str(),
                     G_CALLBACK(on_invoke), this);
    webkit_user_content_manager_register_script_message_handler_with_reply(content, kInvokeChannel, kHostWorld);
    g_signal_connect(content, (std::string("script-message-received::") + kWindowChannel).c_str(),
                     G_CALLBACK(on_window_message), this);
    webkit_user_content_manager_register_script_message_handler_in_world(content, kWindowChannel, kHostWorld);

    // Script may copy on a user action, which needs no setting; it never reads the clipboard.
    WebKitSettings* settings = webkit_settings_new_with_settings(
        "enable-developer-extras", context.window.developer_tools, "enable-media-stream", TRUE, "enable-mediasource",
        TRUE, "enable-webaudio", TRUE, "enable-webgl", TRUE, "media-playback-requires-user-gesture", FALSE,
        "javascript-can-access-clipboard", FALSE, nullptr);
    // Replies after a wake word are spoken with no click or key before them; WebKit's default
    // policy refuses such playback with sound.
    WebKitWebsitePolicies* policies =
        webkit_website_policies_new_with_policies("autoplay", WEBKIT_AUTOPLAY_ALLOW, nullptr);
    GtkWidget* view =
        GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", web_context_.get(), "user-content-manager",
                                content, "settings", settings, "website-policies", policies, nullptr));
    g_object_unref(policies);
    g_object_unref(settings);
    g_object_unref(content);

    if (!context.window.keyboard_zoom) g_signal_connect(view, "notify::zoom-level", G_CALLBACK(keep_zoom), nullptr);
    g_signal_connect(view, "permission-request", G_CALLBACK(on_permission_request), this);
    g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), this);
    install_probe(WEBKIT_WEB_VIEW(view), webkit_web_view_get_user_content_manager(WEBKIT_WEB_VIEW(view)));
    return WEBKIT_WEB_VIEW(view);
  }

  // Into the page's own world when `world` is null.
  static void add_top_frame_script(WebKitUserContentManager* content, std::string_view source, const char* world) {
    const std::string text(source);
    constexpr auto frames = WEBKIT_USER_CONTENT_INJECT_TOP_FRAME;
    constexpr auto time = WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START;
    WebKitUserScript* script =
        world ? webkit_user_script_new_for_world(text.c_str(), frames, time, world, nullptr, nullptr)
              : webkit_user_script_new(text.c_str(), frames, time, nullptr, nullptr);
    webkit_user_content_manager_add_script(content, script);
    webkit_user_script_unref(script);
  }

  GtkWidget* create_window(const AppContext& context, GtkWidget* view) {
    const WindowDescription& description = context.window;
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), description.title.c_str());
    gtk_window_set_default_size(GTK_WINDOW(window), description.width, description.height);
    GdkGeometry minimum{};
    minimum.min_width = description.min_width;
    minimum.min_height = description.min_height;
    gtk_window_set_geometry_hints(GTK_WINDOW(window), nullptr, &minimum, GDK_HINT_MIN_SIZE);
    gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER);
    gtk_window_set_resizable(GTK_WINDOW(window), description.resizable);
    set_icon(GTK_WINDOW(window), context);

    if (!description.overlay_title_bar) {
      gtk_container_add(GTK_CONTAINER(window), view);
      return window;
    }
    // No title bar of its own: the page fills the window and the window buttons float over its
    // top-left corner, which the page keeps free for them.
    GtkWidget* no_title_bar = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
    gtk_widget_set_no_show_all(no_title_bar, TRUE);
    gtk_window_set_titlebar(GTK_WINDOW(window), no_title_bar);
    GtkWidget* overlay = gtk_overlay_new();
    gtk_container_add(GTK_CONTAINER(overlay), view);
    GtkWidget* buttons = gtk_header_bar_new();
    gtk_header_bar_set_show_close_button(GTK_HEADER_BAR(buttons), TRUE);
    gtk_header_bar_set_decoration_layout(GTK_HEADER_BAR(buttons), "close,minimize,maximize:");
    gtk_widget_set_halign(buttons, GTK_ALIGN_START);
    gtk_widget_set_valign(buttons, GTK_ALIGN_START);
    gtk_style_context_add_class(gtk_widget_get_style_context(buttons), "kesto-window-buttons");
    GObjectPtr<GtkCssProvider> css(gtk_css_provider_new());
    gtk_css_provider_load_from_data(
        css.get(),
        ".kesto-window-buttons { background: transparent; border: none; box-shadow: none; min-height: 0; "
        "padding: 6px 8px; }",
        -1, nullptr);
    gtk_style_context_add_provider(gtk_widget_get_style_context(buttons), GTK_STYLE_PROVIDER(css.get()),
                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    gtk_overlay_add_overlay(GTK_OVERLAY(overlay), buttons);
    gtk_container_add(GTK_CONTAINER(window), overlay);
    return window;
  }

  static void set_icon(GtkWindow* window, const AppContext& context) {
    const PathOrError resources = resource_folder();
    const auto* folder = std::get_if<std::filesystem::path>(&resources);
    if (!folder) return;
    GError* error = nullptr;  // a missing icon leaves the default one, without a warning
    gtk_window_set_icon_from_file(window, (*folder / context.identity.window_icon).c_str(), &error);
    const OwnedError ignored(error);
  }

  static void serve_asset(WebKitURISchemeRequest* request, gpointer self) {
    const AppContext& context = *static_cast<GtkShell*>(self)->context_;
    std::optional<ServedAsset> asset = context.assets.serve(webkit_uri_scheme_request_get_path(request));
    if (!asset) {
      const OwnedError error(g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "not found"));
      webkit_uri_scheme_request_finish_error(request, error.get());
      return;
    }
    auto body = std::make_unique<std::string>(std::move(asset->body));
    const gsize size = body->size();
    const gconstpointer data = body->data();
    GBytes* bytes = g_bytes_new_with_free_func(
        data, size, [](gpointer b) { delete static_cast<std::string*>(b); }, body.release());
    GObjectPtr<GInputStream> stream(g_memory_input_stream_new_from_bytes(bytes));
    g_bytes_unref(bytes);
    GObjectPtr<WebKitURISchemeResponse> response(
        webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(size)));
    webkit_uri_scheme_response_set_content_type(response.get(), asset->media_type.c_str());
    webkit_uri_scheme_response_set_status(response.get(), 200, "OK");
    webkit_uri_scheme_request_finish_with_response(request, response.get());
  }

  // WebKitGTK tells neither the frame of a script message nor that of a permission request. The
  // channels exist only in the main frame (see create_web_view), and WebKit refuses the
  // microphone to frames of other origins on its own; the document is what the view shows.
  PageSource main_frame_source() const {
    const gchar* uri = view_ ? webkit_web_view_get_uri(view_) : nullptr;
    return {uri ? uri : "", true};
  }

  // The page's call stays open until its command answers, which may be after this returns.
  class OpenReply {
  public:
    OpenReply(WebKitScriptMessageReply* reply, JSCContext* context)
        : reply_(webkit_script_message_reply_ref(reply)), context_(JSC_CONTEXT(g_object_ref(context))) {}
    OpenReply(const OpenReply&) = delete;
    OpenReply& operator=(const OpenReply&) = delete;
    ~OpenReply() { webkit_script_message_reply_unref(reply_); }

    void answer(const std::string& text) const {
      GObjectPtr<JSCValue> value(jsc_value_new_string(context_.get(), text.c_str()));
      webkit_script_message_reply_return_value(reply_, value.get());
    }

  private:
    WebKitScriptMessageReply* reply_;
    GObjectPtr<JSCContext> context_;
  };

  static gboolean on_invoke(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                            gpointer self) {
    const auto* shell = static_cast<GtkShell*>(self);
    const OwnedText text(jsc_value_to_string(message));
    auto open = std::make_shared<OpenReply>(reply, jsc_value_get_context(message));
    answer_page_call(
        shell->own_pages_, shell->context_->permissions, shell->main_frame_source(), text ? text.get() : "",
        [shell](std::string_view name, const Json& args, const CommandReply& answer) {
          return shell->commands_ && shell->commands_->handle(name, args, answer);
        },
        [open](const std::string& answer) { open->answer(answer); });
    return TRUE;
  }

  static void on_window_message(WebKitUserContentManager*, WebKitJavascriptResult*, gpointer self) {
    const auto* shell = static_cast<GtkShell*>(self);
    GdkSeat* seat = gdk_display_get_default_seat(gdk_display_get_default());
    GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
    if (!shell->window_ || !pointer || !shell->own_pages_.trusts(shell->main_frame_source())) return;
    gint x = 0, y = 0;
    gdk_device_get_position(pointer, nullptr, &x, &y);
    gtk_window_begin_move_drag(shell->window_, 1, x, y, gtk_get_current_event_time());
  }

  static void keep_zoom(WebKitWebView* view, GParamSpec*, gpointer) {
    if (std::fabs(webkit_web_view_get_zoom_level(view) - 1.0) > 1e-9) webkit_web_view_set_zoom_level(view, 1.0);
  }

  static PermissionRequest describe(WebKitPermissionRequest* request) {
    using Kind = PermissionRequest::Kind;
    if (WEBKIT_IS_USER_MEDIA_PERMISSION_REQUEST(request)) {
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

  static gboolean on_permission_request(WebKitWebView*, WebKitPermissionRequest* request, gpointer self) {
    const auto* shell = static_cast<GtkShell*>(self);
    if (grant_permission(shell->own_pages_, shell->main_frame_source(), describe(request)))
      webkit_permission_request_allow(request);
    else
      webkit_permission_request_deny(request);
    return TRUE;
  }

  static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                   gpointer self) {
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION)
      return FALSE;
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const gchar* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    const NavigationKind kind =
        type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION ? NavigationKind::in_view : NavigationKind::new_window;
    const auto* shell = static_cast<GtkShell*>(self);
    switch (decide_navigation(shell->own_pages_, kind, uri ? uri : "")) {
      case NavigationVerdict::load: return FALSE;
      case NavigationVerdict::open_outside:
        gtk_show_uri_on_window(shell->window_, uri, GDK_CURRENT_TIME, nullptr);
        break;
      case NavigationVerdict::refuse: break;
    }
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }

  std::shared_ptr<GtkEventSink> events_ = std::make_shared<GtkEventSink>();
  std::shared_ptr<TalkKeyGrab> talk_key_ = create_gtk_talk_key(events_);
  std::unique_ptr<CommandHandler> commands_;
  const AppContext* context_ = nullptr;
  const OwnPages own_pages_{kDevServer};
  GtkWindow* window_ = nullptr;
  WebKitWebView* view_ = nullptr;
  GObjectPtr<WebKitWebContext> web_context_;
};

}  // namespace

std::unique_ptr<Shell> create_shell() { return std::make_unique<GtkShell>(); }

}  // namespace kesto
