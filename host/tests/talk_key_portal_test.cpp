// The talk key through the global shortcuts portal, against a fake portal on a private bus.
#include "talk_key_portal.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "glib_owned.h"
#include "posix_object.h"
#include "test_support.h"

// POSIX leaves this declaration to the program; it hands the test's own environment on to the
// spawned bus daemon.
extern char** environ;

namespace kesto {
namespace {

// Object path the fake serves its portal interface on, and the prefix of the request and session
// paths it makes up.
constexpr char kPath[] = "/org/freedesktop/portal/desktop";

// The order of the interfaces matters: FakePortal takes interfaces[0] for the portal object and
// interfaces[1] for each session. GDBus checks incoming arguments against these signatures before
// on_call runs. The signals need no entry, because emitting one does not consult this description.
constexpr char kPortalXml[] = R"xml(<node>
  <interface name="org.freedesktop.portal.GlobalShortcuts">
    <method name="CreateSession">
      <arg type="a{sv}" direction="in"/><arg type="o" direction="out"/>
    </method>
    <method name="BindShortcuts">
      <arg type="o" direction="in"/><arg type="a(sa{sv})" direction="in"/><arg type="s" direction="in"/>
      <arg type="a{sv}" direction="in"/><arg type="o" direction="out"/>
    </method>
  </interface>
  <interface name="org.freedesktop.portal.Session">
    <method name="Close"/>
  </interface>
</node>)xml";

// Runs the main context until `done` holds or `limit` passes.
bool spin_until(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
  // Iterations do not block, so the deadline is still noticed when nothing arrives; the price is a
  // busy loop.
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!done() && std::chrono::steady_clock::now() < end) g_main_context_iteration(nullptr, FALSE);
  // Asked once more, since the last iteration before the deadline may have made it true.
  return done();
}

// Lets whatever is on its way arrive.
void settle() {
  // The condition never holds, so this runs the full 300 ms. Tests use it before asserting that
  // nothing further came.
  spin_until([] { return false; }, std::chrono::milliseconds(300));
}

// A session bus of the test's own that starts no services (so no desktop portal of this machine),
// ended and reaped with the test.
class PrivateBus {
public:
  // Starts the daemon with its standard output on a pipe and reads the address it prints there. A
  // failure on the way leaves the address empty, which SetUp turns into a test failure.
  PrivateBus() {
    int out[2];
    if (::pipe(out) != 0) return;
    PosixObject<posix_spawn_file_actions_t, ::posix_spawn_file_actions_init, ::posix_spawn_file_actions_destroy>
        actions;
    ::posix_spawn_file_actions_adddup2(actions.get(), out[1], STDOUT_FILENO);
    ::posix_spawn_file_actions_addopen(actions.get(), STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::string config = std::string("--config-file=") + KESTO_TEST_BUS_CONFIG;
    char* argv[] = {const_cast<char*>("dbus-daemon"), config.data(), const_cast<char*>("--nofork"),
                    const_cast<char*>("--print-address=1"), nullptr};
    // The error comes back as the return value, and pid_ is unspecified then, so it is put back to
    // -1 for the destructor.
    if (::posix_spawnp(&pid_, "dbus-daemon", actions.get(), nullptr, argv, environ) != 0) pid_ = -1;
    ::close(out[1]);
    // Reading up to the newline also waits until the daemon has come far enough to print its
    // address. Our copy of the write end has to be closed first: otherwise a daemon that exits
    // without printing would leave this read waiting forever instead of giving end of file.
    for (char c; pid_ > 0 && ::read(out[0], &c, 1) == 1 && c != '\n';) address_ += c;
    ::close(out[0]);
  }
  PrivateBus(const PrivateBus&) = delete;
  PrivateBus& operator=(const PrivateBus&) = delete;
  // The guard matters because kill with -1 would signal every process this user may signal.
  // Waiting afterwards keeps the daemon from staying behind as a zombie.
  ~PrivateBus() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
  }
  const std::string& address() const { return address_; }

private:
  pid_t pid_ = -1;
  std::string address_;
};

// Each call makes a separate connection with its own unique name, so the fake portal and the
// client meet as two peers on the bus. Gives null when connecting fails.
GObjectPtr<GDBusConnection> connect(const PrivateBus& bus) {
  const auto flags = static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                       G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION);
  return GObjectPtr<GDBusConnection>(
      g_dbus_connection_new_for_address_sync(bus.address().c_str(), flags, nullptr, nullptr, nullptr));
}

// The desktop's side: opens sessions, binds the shortcut with the trigger it chooses (or answers
// `bind_response` instead), and records what it was asked.
class FakePortal {
public:
  // Registers the object before asking for the name, so whoever sees the name also finds the
  // interface. It returns once the name is held, so a test can call the portal at once.
  explicit FakePortal(const PrivateBus& bus)
      : connection_(connect(bus)), node_(g_dbus_node_info_new_for_xml(kPortalXml, nullptr)) {
    static const GDBusInterfaceVTable vtable{on_call, nullptr, nullptr, {}};
    objects_.push_back(g_dbus_connection_register_object(connection_.get(), kPath, node_->interfaces[0], &vtable, this,
                                                         nullptr, nullptr));
    owned_ = g_bus_own_name_on_connection(
        connection_.get(), "org.freedesktop.portal.Desktop", G_BUS_NAME_OWNER_FLAGS_NONE,
        [](GDBusConnection*, const gchar*, gpointer self) { static_cast<FakePortal*>(self)->named_ = true; }, nullptr,
        this, nullptr);
    EXPECT_TRUE(spin_until([this] { return named_; }));
  }
  FakePortal(const FakePortal&) = delete;
  FakePortal& operator=(const FakePortal&) = delete;
  // Callbacks hold a plain pointer to this object, so they are unregistered while the connection
  // still exists. Giving up the name lets a test go on with a bus that has no portal.
  ~FakePortal() {
    for (const guint object : objects_) g_dbus_connection_unregister_object(connection_.get(), object);
    g_bus_unown_name(owned_);
    g_dbus_node_info_unref(node_);
  }

  // Code sent with the answer to BindShortcuts: 0 means bound, anything else a refusal. Set it
  // before the bind is asked for; opening a session succeeds regardless.
  guint32 bind_response = 0;
  std::vector<std::string> sessions;  // opened, in order
  // Session paths that Close was called on, in order. They stay in `sessions` too, so a test can
  // still send a press for a closed one.
  std::vector<std::string> closed;
  std::vector<std::string> triggers;  // preferred triggers asked for

  // Sends "Activated" or "Deactivated" to everyone on the bus, without checking that the session
  // or id exists, so tests can see what the client ignores. The null stands for an empty options
  // dictionary.
  void press(const std::string& session, const char* id, const char* signal, guint64 time) {
    g_dbus_connection_emit_signal(connection_.get(), nullptr, kPath, "org.freedesktop.portal.GlobalShortcuts", signal,
                                  g_variant_new("(osta{sv})", session.c_str(), id, time, nullptr), nullptr);
  }

private:
  // Builds the path from the caller's unique name and token, so the caller can work it out itself
  // and listen before the reply comes. Sender ":1.4" with token "abc" gives ".../request/1_4/abc".
  static std::string request_path(const gchar* sender, GVariant* options) {
    const gchar* token = "t";
    // The token points into `options`, which must outlive this call; without one, "t" stays.
    g_variant_lookup(options, "handle_token", "&s", &token);
    std::string name(sender + 1);
    for (char& c : name)
      if (c == '.') c = '_';
    return std::string(kPath) + "/request/" + name + "/" + token;
  }

  // Consumes `results` when it is a floating value fresh from a builder, as both callers pass it.
  void respond(const std::string& request, guint32 code, GVariant* results) {
    g_dbus_connection_emit_signal(connection_.get(), nullptr, request.c_str(), "org.freedesktop.portal.Request",
                                  "Response", g_variant_new("(u@a{sv})", code, results), nullptr);
  }

  // Handles both interfaces, told apart by method name. CreateSession and BindShortcuts are
  // answered twice: the method returns a request path, then a Response signal on that path carries
  // the outcome.
  static void on_call(GDBusConnection*, const gchar* sender, const gchar* path, const gchar*, const gchar* method,
                      GVariant* parameters, GDBusMethodInvocation* invocation, gpointer self) {
    auto* portal = static_cast<FakePortal*>(self);
    const std::string name(method);
    // Has to come first: Close has no arguments, and the code below takes the last one.
    if (name == "Close") {
      portal->closed.emplace_back(path);
      return g_dbus_method_invocation_return_value(invocation, nullptr);
    }
    // The options come last in both methods: argument 0 of CreateSession, argument 3 of
    // BindShortcuts.
    GVariant* options = g_variant_get_child_value(parameters, g_variant_n_children(parameters) - 1);
    const std::string request = request_path(sender, options);
    g_variant_unref(options);
    // Sent before the Response signal; the bus keeps one sender's messages in order, so the caller
    // has the path first.
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(o)", request.c_str()));
    GVariantBuilder results;
    g_variant_builder_init(&results, G_VARIANT_TYPE_VARDICT);
    if (name == "CreateSession") {
      // Numbered by how many were opened before, so the first is ".../session/0".
      const std::string session = std::string(kPath) + "/session/" + std::to_string(portal->sessions.size());
      static const GDBusInterfaceVTable vtable{on_call, nullptr, nullptr, {}};
      // Each session becomes an object of its own, so that Close arrives here with the session's
      // path.
      portal->objects_.push_back(g_dbus_connection_register_object(
          portal->connection_.get(), session.c_str(), portal->node_->interfaces[1], &vtable, portal, nullptr, nullptr));
      portal->sessions.push_back(session);
      g_variant_builder_add(&results, "{sv}", "session_handle", g_variant_new_string(session.c_str()));
      return portal->respond(request, 0, g_variant_builder_end(&results));
    }
    GVariant* shortcuts = g_variant_get_child_value(parameters, 1);
    const gchar* id = nullptr;
    GVariant* properties = nullptr;
    // The id is borrowed from `shortcuts`, while `properties` is a new reference that has to be
    // released. Only the first shortcut is looked at.
    g_variant_get_child(shortcuts, 0, "(&s@a{sv})", &id, &properties);
    const gchar* trigger = "";
    g_variant_lookup(properties, "preferred_trigger", "&s", &trigger);
    // Copied before `properties` is released, as the string lives inside it.
    portal->triggers.emplace_back(trigger);
    g_variant_unref(properties);
    g_variant_unref(shortcuts);
    GVariantBuilder bound;
    g_variant_builder_init(&bound, G_VARIANT_TYPE("a(sa{sv})"));
    g_variant_builder_open(&bound, G_VARIANT_TYPE("(sa{sv})"));
    g_variant_builder_add(&bound, "s", "talk");
    g_variant_builder_open(&bound, G_VARIANT_TYPE_VARDICT);
    // Fixed, and worded differently from the trigger asked for, so a test can tell that the
    // reported text is the desktop's.
    g_variant_builder_add(&bound, "{sv}", "trigger_description", g_variant_new_string("Press <Ctrl><Alt>space"));
    g_variant_builder_close(&bound);
    g_variant_builder_close(&bound);
    g_variant_builder_add(&results, "{sv}", "shortcuts", g_variant_builder_end(&bound));
    // The shortcut list goes along even with a refusal; the code alone makes the difference.
    portal->respond(request, portal->bind_response, g_variant_builder_end(&results));
  }

  GObjectPtr<GDBusConnection> connection_;
  GDBusNodeInfo* node_;
  // The portal object first, then one registration per session.
  std::vector<guint> objects_;
  guint owned_ = 0;
  bool named_ = false;
};

class PortalTalkKeyTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_FALSE(bus_.address().empty()) << "dbus-daemon did not start";
    client_ = connect(bus_);
    ASSERT_TRUE(client_);
  }

  // Sets the combination and waits for the answer.
  TalkKeyResult set(TalkKeyGrab& grab, const char* text) {
    std::optional<TalkKeyResult> result;
    std::optional<KeyCombination> combination;
    if (text) combination = std::get<KeyCombination>(parse_key_combination(text));
    grab.set(combination, [&result](TalkKeyResult given) { result = std::move(given); });
    EXPECT_TRUE(spin_until([&result] { return result.has_value(); }));
    // An answer that never came turns into a refusal with a text of its own, so callers have a
    // value to compare.
    return result.value_or(TalkKeyResult{TalkKeyResult::Kind::refused, "no answer"});
  }

  std::vector<std::string> event_names() const {
    std::vector<std::string> names;
    for (const auto& [name, payload] : events_->events()) names.push_back(name);
    return names;
  }

  // Declared first so that it is destroyed last, after the client's connection is gone.
  PrivateBus bus_;
  GObjectPtr<GDBusConnection> client_;
  std::shared_ptr<testing::RecordingSink> events_ = std::make_shared<testing::RecordingSink>();
};

TEST_F(PortalTalkKeyTest, BindsTheShortcutAndReportsItsPressesAndReleases) {
  FakePortal portal(bus_);
  const auto grab = create_portal_talk_key(client_.get(), events_);
  const TalkKeyResult result = set(*grab, "Alt+Ctrl+Space");
  EXPECT_EQ(result.kind, TalkKeyResult::Kind::bound);
  EXPECT_EQ(result.text, "Press <Ctrl><Alt>space");
  // Asked for as "Alt+Ctrl+Space": the modifiers reach the portal in a fixed order and its own
  // spelling.
  EXPECT_EQ(portal.triggers, std::vector<std::string>{"CTRL+ALT+space"});
  ASSERT_EQ(portal.sessions.size(), 1u);

  const std::string& session = portal.sessions[0];
  // A wrong id and an unknown session come first; had either counted, an extra event would show up
  // in the list below.
  portal.press(session, "other", "Activated", 10);
  portal.press("/org/freedesktop/portal/desktop/session/9", "talk", "Activated", 10);
  portal.press(session, "talk", "Activated", 100);
  portal.press(session, "talk", "Deactivated", 900);
  ASSERT_TRUE(spin_until([this] { return events_->events().size() >= 2; }));
  settle();
  EXPECT_EQ(event_names(), (std::vector<std::string>{"talk:down", "talk:up"}));
}

TEST_F(PortalTalkKeyTest, LettingGoClosesTheSessionAndEndsAHold) {
  FakePortal portal(bus_);
  const auto grab = create_portal_talk_key(client_.get(), events_);
  ASSERT_EQ(set(*grab, "Ctrl+Alt+Space").kind, TalkKeyResult::Kind::bound);
  portal.press(portal.sessions[0], "talk", "Activated", 100);
  ASSERT_TRUE(spin_until([this] { return events_->events().size() == 1; }));

  EXPECT_EQ(set(*grab, nullptr).kind, TalkKeyResult::Kind::cleared);
  // Checked without waiting: the hold must have ended by the time clearing is answered.
  EXPECT_EQ(event_names(), (std::vector<std::string>{"talk:down", "talk:up"}));
  ASSERT_TRUE(spin_until([&portal] { return portal.closed.size() == 1; }));
  EXPECT_EQ(portal.closed[0], portal.sessions[0]);
  portal.press(portal.sessions[0], "talk", "Activated", 200);
  settle();
  EXPECT_EQ(events_->events().size(), 2u);
}

TEST_F(PortalTalkKeyTest, ANewCombinationReplacesTheOneAskedFor) {
  FakePortal portal(bus_);
  const auto grab = create_portal_talk_key(client_.get(), events_);
  std::optional<TalkKeyResult> first;
  // The main context does not run before the next set, so this request is still unanswered when it
  // is replaced.
  grab->set(std::get<KeyCombination>(parse_key_combination("Ctrl+Alt+T")),
            [&first](TalkKeyResult result) { first = std::move(result); });
  EXPECT_EQ(set(*grab, "Super+F9").kind, TalkKeyResult::Kind::bound);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->kind, TalkKeyResult::Kind::refused);
  EXPECT_EQ(first->text, "Replaced by another talk key");
  // Only the last trigger is checked, so it does not matter whether the first request got as far
  // as binding.
  EXPECT_EQ(portal.triggers.back(), "LOGO+F9");
}

TEST_F(PortalTalkKeyTest, SaysSoWhenTheDesktopRefusesOrHasNoPortal) {
  {
    FakePortal portal(bus_);
    portal.bind_response = 1;
    const auto grab = create_portal_talk_key(client_.get(), events_);
    const TalkKeyResult declined = set(*grab, "Ctrl+Alt+Space");
    EXPECT_EQ(declined.kind, TalkKeyResult::Kind::refused);
    EXPECT_EQ(declined.text, "The desktop was not allowed to bind Ctrl+Alt+Space");
    // The session was opened before the bind was refused, so it has to be closed again.
    EXPECT_TRUE(spin_until([&portal] { return portal.closed.size() == 1; }));
  }
  // The portal gave up its name at the end of the block, so the same bus now has none.
  const auto grab = create_portal_talk_key(client_.get(), events_);
  const TalkKeyResult absent = set(*grab, "Ctrl+Alt+Space");
  EXPECT_EQ(absent.kind, TalkKeyResult::Kind::refused);
  EXPECT_EQ(absent.text, kNoGlobalShortcuts);
}

}  // namespace
}  // namespace kesto
