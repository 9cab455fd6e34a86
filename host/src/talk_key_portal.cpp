/*
 * Binds the talk key through the desktop portal's global shortcuts over D-Bus. Setting a
 * combination starts a chain of two requests: CreateSession, whose Response leads to bind(), then
 * BindShortcuts, whose Response leads to bound(). Each request is answered twice, by the method's
 * reply in on_called() and by a Response signal in on_response(), and `pending_` carries the
 * caller's callback through both. Once bound, the Activated and Deactivated signals drive the
 * hold, which emits the talk events.
 */
#include "talk_key_portal.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "glib_owned.h"

namespace kesto {
namespace {

constexpr char kPortalName[] = "org.freedesktop.portal.Desktop";
constexpr char kPortalPath[] = "/org/freedesktop/portal/desktop";
constexpr char kShortcutsInterface[] = "org.freedesktop.portal.GlobalShortcuts";
constexpr char kRequestInterface[] = "org.freedesktop.portal.Request";
constexpr char kSessionInterface[] = "org.freedesktop.portal.Session";
// Names the one shortcut in BindShortcuts; bound() and on_shortcut() pass over other ids.
constexpr char kShortcutId[] = "talk";

class PortalTalkKey final : public TalkKeyGrab {
public:
  PortalTalkKey(GDBusConnection* bus, std::shared_ptr<EventSink> events)
      : bus_(G_DBUS_CONNECTION(g_object_ref(bus))), hold_(std::move(events)) {
    for (const char* signal : {"Activated", "Deactivated"})
      shortcut_signals_.push_back(g_dbus_connection_signal_subscribe(bus, kPortalName, kShortcutsInterface, signal,
                                                                     kPortalPath, nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
                                                                     on_shortcut, this, nullptr));
    // Subscribed without an object path, because each call is answered on a request object of its
    // own; on_response() compares the path instead. Being in place before the first call, it also
    // hears a Response that overtakes the method's reply.
    response_signal_ =
        g_dbus_connection_signal_subscribe(bus, kPortalName, kRequestInterface, "Response", nullptr, nullptr,
                                           G_DBUS_SIGNAL_FLAGS_NONE, on_response, this, nullptr);
  }

  PortalTalkKey(const PortalTalkKey&) = delete;
  PortalTalkKey& operator=(const PortalTalkKey&) = delete;

  // Cancelling makes a call still under way end in on_called() with the cancelled error, where it
  // returns without touching this object. Closing the session also ends a hold in progress, so the
  // page gets its talk:up.
  ~PortalTalkKey() override {
    g_cancellable_cancel(cancellable_.get());
    close_session();
    for (const guint id : shortcut_signals_) g_dbus_connection_signal_unsubscribe(bus_.get(), id);
    g_dbus_connection_signal_unsubscribe(bus_.get(), response_signal_);
  }

  // The callback of an unfinished set() is answered as refused before the new one takes its place,
  // so no caller is left waiting.
  void set(std::optional<KeyCombination> combination, Done done) override {
    if (pending_) finish({TalkKeyResult::Kind::refused, "Replaced by another talk key"});
    g_cancellable_cancel(cancellable_.get());
    // A cancelled GCancellable stays cancelled and would fail the calls that follow, hence a new
    // one for each set().
    cancellable_.reset(g_cancellable_new());
    close_session();
    if (!combination) return done({TalkKeyResult::Kind::cleared, ""});
    pending_ = Pending{std::move(done), *combination, Stage::creating, ""};
    const std::string token = next_token();
    GVariantBuilder options;
    g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
    g_variant_builder_add(&options, "{sv}", "handle_token", g_variant_new_string(token.c_str()));
    g_variant_builder_add(&options, "{sv}", "session_handle_token", g_variant_new_string(next_token().c_str()));
    call("CreateSession", g_variant_new("(a{sv})", &options), token);
  }

private:
  enum class Stage { creating, binding };
  // Present from set() until finish(); while it is there, shortcut signals are ignored.
  struct Pending {
    Done done;
    KeyCombination combination;
    Stage stage;
    std::string request;  // the request object whose Response is awaited
  };

  // The counter gives every request a path of its own, so a late Response to a replaced request
  // matches nothing.
  std::string next_token() { return "kesto_talk_" + std::to_string(++tokens_); }

  // The request object a call with `token` answers on (the portal's documented path).
  std::string request_path(const std::string& token) const {
    // A unique name such as ":1.42" becomes "1_42", which gives
    // "/org/freedesktop/portal/desktop/request/1_42/kesto_talk_1" for the first token.
    std::string sender = g_dbus_connection_get_unique_name(bus_.get());
    sender.erase(0, 1);
    for (char& c : sender)
      if (c == '.') c = '_';
    return std::string(kPortalPath) + "/request/" + sender + "/" + token;
  }

  void call(const char* method, GVariant* parameters, const std::string& token) {
    // Worked out before the call is sent, since the Response may arrive ahead of on_called().
    pending_->request = request_path(token);
    g_dbus_connection_call(bus_.get(), kPortalName, kPortalPath, kShortcutsInterface, method, parameters,
                           G_VARIANT_TYPE("(o)"), G_DBUS_CALL_FLAGS_NONE, -1, cancellable_.get(), on_called, this);
  }

  static void on_called(GObject* bus, GAsyncResult* result, gpointer self) {
    GError* failure = nullptr;
    OwnedVariant answer(g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), result, &failure));
    const OwnedError error(failure);
    // This comes before `self` is used: after a cancel from the destructor the object is already
    // gone.
    if (error && g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_CANCELLED)) return;
    auto* grab = static_cast<PortalTalkKey*>(self);
    if (!grab->pending_) return;
    if (error) {
      // These errors mean that the portal or its shortcuts interface does not exist here, which
      // gets the general text; other failures show the message of the bus.
      const bool absent = g_error_matches(error.get(), G_DBUS_ERROR, G_DBUS_ERROR_SERVICE_UNKNOWN) ||
                          g_error_matches(error.get(), G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_INTERFACE) ||
                          g_error_matches(error.get(), G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD) ||
                          g_error_matches(error.get(), G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_OBJECT) ||
                          g_error_matches(error.get(), G_DBUS_ERROR, G_DBUS_ERROR_NAME_HAS_NO_OWNER);
      return grab->finish({TalkKeyResult::Kind::refused,
                           absent ? std::string(kNoGlobalShortcuts)
                                  : std::string("The desktop's global shortcuts failed: ") + error->message});
    }
    // An older portal answers on a request object of its own choosing.
    const gchar* request = nullptr;
    g_variant_get(answer.get(), "(&o)", &request);
    grab->pending_->request = request;
  }

  static void on_response(GDBusConnection*, const gchar*, const gchar* path, const gchar*, const gchar*,
                          GVariant* parameters, gpointer self) {
    auto* grab = static_cast<PortalTalkKey*>(self);
    if (!grab->pending_ || grab->pending_->request != path) return;
    guint32 code = 2;
    GVariant* raw_results = nullptr;
    g_variant_get(parameters, "(u@a{sv})", &code, &raw_results);
    const OwnedVariant results(raw_results);
    const std::string text = combination_text(grab->pending_->combination);
    // Code 0 is success and 1 a request the user turned down; the rest count as failures. Both
    // refusals go through finish(), which also closes a session opened by the first request.
    if (code == 1) return grab->finish({TalkKeyResult::Kind::refused, "The desktop was not allowed to bind " + text});
    if (code != 0) return grab->finish({TalkKeyResult::Kind::refused, "The desktop could not bind " + text});
    if (grab->pending_->stage == Stage::creating)
      grab->bind(results.get());
    else
      grab->bound(results.get());
  }

  void bind(GVariant* results) {
    const gchar* session = nullptr;
    // The lookup fails when the type differs, so the handle is tried as a string and then as an
    // object path.
    if (!g_variant_lookup(results, "session_handle", "&s", &session) &&
        !g_variant_lookup(results, "session_handle", "&o", &session))
      return finish({TalkKeyResult::Kind::refused, "The desktop opened no shortcut session"});
    // Copied, because the looked-up text belongs to `results`, which is released when
    // on_response() returns.
    session_ = session;
    pending_->stage = Stage::binding;
    GVariantBuilder shortcut;
    g_variant_builder_init(&shortcut, G_VARIANT_TYPE_VARDICT);
    g_variant_builder_add(&shortcut, "{sv}", "description", g_variant_new_string("Hold to talk to Kesto"));
    g_variant_builder_add(&shortcut, "{sv}", "preferred_trigger",
                          g_variant_new_string(shortcut_trigger(pending_->combination).c_str()));
    GVariantBuilder shortcuts;
    g_variant_builder_init(&shortcuts, G_VARIANT_TYPE("a(sa{sv})"));
    g_variant_builder_add(&shortcuts, "(sa{sv})", kShortcutId, &shortcut);
    const std::string token = next_token();
    GVariantBuilder options;
    g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
    g_variant_builder_add(&options, "{sv}", "handle_token", g_variant_new_string(token.c_str()));
    call("BindShortcuts", g_variant_new("(oa(sa{sv})sa{sv})", session_.c_str(), &shortcuts, "", &options), token);
  }

  // The trigger the desktop shows for the shortcut, when it names one.
  void bound(GVariant* results) {
    // Stays empty when the desktop names no trigger for our id; the key still counts as bound.
    std::string trigger;
    OwnedVariant shortcuts(g_variant_lookup_value(results, "shortcuts", G_VARIANT_TYPE("a(sa{sv})")));
    GVariantIter iter;
    const gchar* id = nullptr;
    GVariant* properties = nullptr;
    if (shortcuts) {
      g_variant_iter_init(&iter, shortcuts.get());
      while (g_variant_iter_next(&iter, "(&s@a{sv})", &id, &properties)) {
        const OwnedVariant owned(properties);
        const gchar* description = nullptr;
        if (std::string_view(id) == kShortcutId &&
            g_variant_lookup(properties, "trigger_description", "&s", &description))
          trigger = description;
      }
    }
    finish({TalkKeyResult::Kind::bound, trigger});
  }

  // Needs `pending_` to be set. The callback is moved out and `pending_` cleared before it is
  // called, so a callback that calls set() again starts from a clean state.
  void finish(TalkKeyResult result) {
    Done done = std::move(pending_->done);
    pending_.reset();
    if (result.kind != TalkKeyResult::Kind::bound) close_session();
    done(std::move(result));
  }

  // Ends the hold first, since a Deactivated for this session no longer matches once `session_` is
  // cleared. Close is sent with neither callback nor cancellable, so it needs nothing from this
  // object afterwards and a later cancel does not stop it. Without a session only the hold is
  // ended.
  void close_session() {
    hold_.end();
    if (session_.empty()) return;
    g_dbus_connection_call(bus_.get(), kPortalName, session_.c_str(), kSessionInterface, "Close", nullptr, nullptr,
                           G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr, nullptr);
    session_.clear();
  }

  static void on_shortcut(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* signal,
                          GVariant* parameters, gpointer self) {
    auto* grab = static_cast<PortalTalkKey*>(self);
    const gchar* session = nullptr;
    const gchar* id = nullptr;
    guint64 time = 0;
    // Checked first because g_variant_get() requires the value to fit its format string.
    if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(osta{sv})"))) return;
    g_variant_get(parameters, "(&o&sta{sv})", &session, &id, &time, nullptr);
    if (grab->pending_ || grab->session_ != session || std::string_view(id) != kShortcutId) return;
    // Keeps the low 32 bits, so 4294967297 becomes 1; TalkKeyHold compares times by unsigned
    // difference, which survives the wrap.
    const auto moment = static_cast<std::uint32_t>(time);
    if (std::string_view(signal) == "Activated") return grab->hold_.press(moment);
    // The portal reports the release itself, so the hold is settled at once and talk:up goes out
    // here, without waiting for a press that would mark a repeat.
    grab->hold_.release(moment);
    grab->hold_.settle();
  }

  GObjectPtr<GDBusConnection> bus_;
  GObjectPtr<GCancellable> cancellable_{g_cancellable_new()};
  TalkKeyHold hold_;
  std::vector<guint> shortcut_signals_;
  guint response_signal_ = 0;
  std::optional<Pending> pending_;
  // Object path of the open session, empty when there is none; bind() fills it and close_session()
  // clears it.
  std::string session_;
  unsigned tokens_ = 0;
};

}  // namespace

std::unique_ptr<TalkKeyGrab> create_portal_talk_key(GDBusConnection* bus, std::shared_ptr<EventSink> events) {
  return std::make_unique<PortalTalkKey>(bus, std::move(events));
}

}  // namespace kesto
