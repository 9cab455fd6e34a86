// The window shell on Linux, GTK 3 and WebKitGTK: the application and its window.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "bundle_paths.h"
#include "glib_owned.h"
#include "notifier_gtk.h"
#include "page_bridge_gtk.h"
#include "page_policy.h"
#include "page_recovery.h"
#include "probe.h"
#include "shell.h"
#include "talk_key_gtk.h"
#include "web_view_gtk.h"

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

// The talk key's events, its presses told to the press listener first. Only the main loop's thread
// emits them.
class TalkKeyEvents final : public EventSink {
public:
  explicit TalkKeyEvents(std::shared_ptr<EventSink> events) : events_(std::move(events)) {}

  void emit(std::string_view event, const Json& payload) noexcept override {
    if (presses && event == kTalkDownEvent) presses->talk_key_press();
    events_->emit(event, payload);
  }

  std::shared_ptr<PressListener> presses;

private:
  std::shared_ptr<EventSink> events_;
};

class GtkShell final : public Shell {
public:
  std::shared_ptr<EventSink> events() override { return events_; }

  std::shared_ptr<TalkKeyGrab> talk_key() override { return talk_key_; }

  std::shared_ptr<Notifier> notifier() override { return notifier_; }

  void register_commands(std::unique_ptr<CommandHandler> handler) override { commands_ = std::move(handler); }

  void listen_to_presses(std::shared_ptr<PressListener> listener) override {
    presses_ = listener;
    talk_key_events_->presses = std::move(listener);
  }

  // One instance per user session: a second launch hands over to the first, which presents its
  // window, and ends. The application, and its process, end when the window closes.
  void run(const AppContext& context) override {
    // The id names the window to the desktop: its WM_CLASS on X11, its app id on Wayland.
    const char* id = context.identity.bundle_identifier.c_str();
    g_set_prgname(id);
    if (!gtk_init_check(nullptr, nullptr)) throw std::runtime_error("cannot open the display");
    gdk_set_program_class(id);
    g_set_application_name(context.identity.product_name.c_str());
    context_ = &context;
    const GObjectPtr<GtkApplication> application(gtk_application_new(id, G_APPLICATION_DEFAULT_FLAGS));
    g_signal_connect(application.get(), "activate", G_CALLBACK(on_activate), this);
    notifier_->attach(G_APPLICATION(application.get()), [this] {
      if (window_) gtk_window_present(window_);
    });
    if (g_application_run(G_APPLICATION(application.get()), 0, nullptr) != 0)
      throw std::runtime_error("the application could not start");
  }

private:
  static void on_activate(GtkApplication* application, gpointer self) {
    auto* shell = static_cast<GtkShell*>(self);
    if (!shell->window_) shell->open_window(application, *shell->context_);
    gtk_window_present(shell->window_);
  }

  void open_window(GtkApplication* application, const AppContext& context) {
    web_context_ = create_web_context(context.window, context.assets);
    bridge_ = std::make_unique<PageBridge>(own_pages_, context.permissions,
                                           [this](std::string_view name, const Json& args, const CommandReply& reply) {
                                             return commands_ && commands_->handle(name, args, reply);
                                           });
    GObjectPtr<WebKitUserContentManager> content(webkit_user_content_manager_new());
    bridge_->install(content.get());
    WebKitWebView* view = create_web_view(web_context_.get(), content.get(), context.window, own_pages_);
    install_probe(view, content.get());
    bridge_->attach(view);
    events_->attach(view);
    g_signal_connect(view, "web-process-terminated", G_CALLBACK(on_page_process_end), this);
    // Ahead of the view's own handling, which hands the press to the page's process.
    g_signal_connect(view, "button-press-event", G_CALLBACK(on_page_press), this);
    // The page's processes start with the load; the window is made while they do (its theme, title
    // bar and icon took 25 ms of the way to the page's first load when made before it).
    webkit_web_view_load_uri(view, page_address(context).c_str());
    g_object_set(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", context.window.theme == Theme::dark,
                 nullptr);
    window_ = GTK_WINDOW(create_window(context, GTK_WIDGET(view)));
    gtk_application_add_window(application, window_);
    gtk_widget_show_all(GTK_WIDGET(window_));
  }

  // The page loads again as at start, reading its settings, key and missions anew; a page that
  // keeps ending gets a plain page instead.
  static void on_page_process_end(WebKitWebView* view, WebKitWebProcessTerminationReason reason, gpointer self) {
    auto* shell = static_cast<GtkShell*>(self);
    const std::string address = page_address(*shell->context_);
    const PageProcessEnd end = reason == WEBKIT_WEB_PROCESS_CRASHED                 ? PageProcessEnd::crashed
                               : reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT ? PageProcessEnd::out_of_memory
                                                                                    : PageProcessEnd::ended;
    const bool reload = shell->recovery_.on_end(PageRecovery::Clock::now()) == RecoveryStep::reload;
    g_message("the page's process ended (%s); %s",
              end == PageProcessEnd::crashed         ? "crashed"
              : end == PageProcessEnd::out_of_memory ? "out of memory"
                                                     : "ended",
              reload ? "loading it again" : "showing the plain page");
    if (reload) {
      webkit_web_view_load_uri(view, restarted_address(address).c_str());
      return;
    }
    webkit_web_view_load_alternate_html(view, recovery_page(end, address).c_str(), address.c_str(), nullptr);
  }

  static gboolean on_page_press(GtkWidget*, GdkEventButton* event, gpointer self) {
    auto* shell = static_cast<GtkShell*>(self);
    if (shell->presses_ && event->type == GDK_BUTTON_PRESS && event->button == GDK_BUTTON_PRIMARY)
      shell->presses_->pointer_press(event->x, event->y);
    return FALSE;
  }

  static GtkWidget* create_window(const AppContext& context, GtkWidget* view) {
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

  std::shared_ptr<GtkEventSink> events_ = std::make_shared<GtkEventSink>();
  std::shared_ptr<TalkKeyEvents> talk_key_events_ = std::make_shared<TalkKeyEvents>(events_);
  std::shared_ptr<TalkKeyGrab> talk_key_ = create_gtk_talk_key(talk_key_events_);
  std::shared_ptr<PressListener> presses_;
  std::shared_ptr<GtkNotifier> notifier_ = std::make_shared<GtkNotifier>(events_);
  std::unique_ptr<CommandHandler> commands_;
  const OwnPages own_pages_{kDevServer};
  GObjectPtr<WebKitWebContext> web_context_;
  std::unique_ptr<PageBridge> bridge_;
  const AppContext* context_ = nullptr;
  GtkWindow* window_ = nullptr;  // owned by GTK; the application ends when it closes
  PageRecovery recovery_;
};

}  // namespace

std::unique_ptr<Shell> create_shell() { return std::make_unique<GtkShell>(); }

}  // namespace kesto
