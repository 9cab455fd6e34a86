#include "page_policy.h"

#include <algorithm>
#include <cctype>

namespace kesto {
namespace {

std::string lower(std::string_view text) {
  std::string out(text);
  std::ranges::transform(out, out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

// The scheme in lower case, or empty when the address does not start with one.
std::string scheme_of(std::string_view uri) {
  const std::size_t colon = uri.find(':');
  if (colon == 0 || colon == std::string_view::npos || !std::isalpha(static_cast<unsigned char>(uri[0]))) return {};
  const std::string_view scheme = uri.substr(0, colon);
  const bool valid =
      std::ranges::all_of(scheme, [](unsigned char c) { return std::isalnum(c) || c == '+' || c == '-' || c == '.'; });
  return valid ? lower(scheme) : std::string();
}

}  // namespace

std::optional<std::string> origin_of(std::string_view uri) {
  const std::string scheme = scheme_of(uri);
  if (scheme.empty() || uri.substr(scheme.size(), 3) != "://") return std::nullopt;
  const std::string_view rest = uri.substr(scheme.size() + 3);
  const std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
  if (authority.empty() || authority.find('@') != std::string_view::npos) return std::nullopt;
  return scheme + "://" + lower(authority);
}

OwnPages::OwnPages(std::string_view dev_server) {
  if (!dev_server.empty()) dev_origin_ = origin_of(dev_server);
}

bool OwnPages::contains(std::string_view uri) const {
  const std::optional<std::string> origin = origin_of(uri);
  return origin && (*origin == kPageOrigin || origin == dev_origin_);
}

bool grant_permission(const OwnPages& own, const PageSource& source, const PermissionRequest& request) {
  if (!own.trusts(source)) return false;
  switch (request.kind) {
    case PermissionRequest::Kind::media_capture: return request.audio && !request.video && !request.display;
    case PermissionRequest::Kind::device_listing: return true;
    case PermissionRequest::Kind::clipboard_read:
    case PermissionRequest::Kind::other: return false;
  }
  return false;
}

NavigationVerdict decide_navigation(const OwnPages& own, NavigationKind kind, std::string_view uri, bool user_gesture) {
  const std::string scheme = scheme_of(uri);
  if (own.contains(uri) || scheme == "about")
    return kind == NavigationKind::in_view ? NavigationVerdict::load : NavigationVerdict::refuse;
  if (user_gesture && (scheme == "mailto" || scheme == "http" || scheme == "https"))
    return NavigationVerdict::open_outside;
  return NavigationVerdict::refuse;
}

bool is_document(std::string_view media_type) {
  const std::string type = lower(media_type.substr(0, media_type.find(';')));
  return type == "text/html" || type == "application/xhtml+xml" || type == "image/svg+xml";
}

std::vector<MenuAction> editing_menu(bool editable, bool selection, const std::vector<MenuAction>& offered) {
  std::vector<MenuAction> kept;
  if (!editable && !selection) return kept;
  for (const MenuAction action : offered) {
    const bool editing = action == MenuAction::cut || action == MenuAction::paste;
    if (action == MenuAction::other || (editing && !editable)) continue;
    if (std::ranges::find(kept, action) == kept.end()) kept.push_back(action);
  }
  return kept;
}

}  // namespace kesto
