#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kesto {

// The host serves the interface under its own scheme, at this origin.
inline constexpr char kPageScheme[] = "kesto";
inline constexpr char kPageOrigin[] = "kesto://localhost";

// "scheme://host[:port]" of an address, in lower case; none for an address without a host or
// with user information before it ("http://127.0.0.1:1420@elsewhere/").
std::optional<std::string> origin_of(std::string_view uri);

// The document a request comes from, and whether it is the window's main frame.
struct PageSource {
  std::string_view uri;
  bool main_frame;
};

// The app's own pages: those of its origin and, in a development build, of the dev server.
class OwnPages {
public:
  explicit OwnPages(std::string_view dev_server = {});

  bool contains(std::string_view uri) const;
  // Page calls are answered, and permissions granted, only to the main frame of an own page.
  bool trusts(const PageSource& source) const { return source.main_frame && contains(source.uri); }

private:
  std::optional<std::string> dev_origin_;
};

struct PermissionRequest {
  enum class Kind { media_capture, device_listing, clipboard_read, other };
  Kind kind;
  // For media capture: the kinds of device asked for.
  bool audio = false;
  bool video = false;
  bool display = false;
};

// The interface records from the microphone and lists devices to choose one; nothing else.
bool grant_permission(const OwnPages& own, const PageSource& source, const PermissionRequest& request);

enum class NavigationKind { in_view, new_window };
enum class NavigationVerdict { load, open_outside, refuse };

// The view only ever shows the app's own pages; mail and web links open in the user's own
// programs instead, when the user followed them (a click or a key), never when a script alone
// navigates.
NavigationVerdict decide_navigation(const OwnPages& own, NavigationKind kind, std::string_view uri, bool user_gesture);

// The app's documents may run the app's own scripts only: no inline script, no eval, no plugin.
// Inner frames inherit the policy, so a frame of the page's own origin runs no script of its own.
inline constexpr char kDocumentContentPolicy[] = "script-src 'self' blob:; object-src 'none'; base-uri 'none'";

// Whether an asset of this media type is a document, served with the policy above.
bool is_document(std::string_view media_type);

// The stock items of the view's context menu that matter here.
enum class MenuAction { cut, copy, paste, select_all, other };

// What the context menu keeps of the view's offer: the editing items, in their order, where the
// pointer is on editable text or a selection; nothing elsewhere, so no menu shows.
std::vector<MenuAction> editing_menu(bool editable, bool selection, const std::vector<MenuAction>& offered);

}  // namespace kesto
