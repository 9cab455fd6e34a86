#include "page_policy.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace kesto {
namespace {

const OwnPages kRelease;
const OwnPages kDevelopment("http://127.0.0.1:1420/");

TEST(OriginOf, IsSchemeAndHostInLowerCaseAndNothingForAddressesWithoutHost) {
  const std::pair<const char*, std::optional<std::string>> cases[] = {
      {"kesto://localhost/index.html", "kesto://localhost"},
      {"KESTO://LocalHost?x#y", "kesto://localhost"},
      {"http://127.0.0.1:1420/", "http://127.0.0.1:1420"},
      {"http://127.0.0.1:1420@elsewhere.example/", std::nullopt},
      {"http:///path", std::nullopt},
      {"mailto:someone@example.com", std::nullopt},
      {"about:blank", std::nullopt},
      {"1http://example.com/", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [uri, origin] : cases) EXPECT_EQ(origin_of(uri), origin) << uri;
}

struct SourceCase {
  const char* name;
  const char* uri;
  bool main_frame;
  bool trusted_in_release;
  bool trusted_in_development;
  friend void PrintTo(const SourceCase& c, std::ostream* os) { *os << c.name; }
};

class Source : public ::testing::TestWithParam<SourceCase> {};

TEST_P(Source, IsTrustedOnlyAsTheMainFrameOfAnOwnPage) {
  const SourceCase& c = GetParam();
  EXPECT_EQ(kRelease.trusts({c.uri, c.main_frame}), c.trusted_in_release);
  EXPECT_EQ(kDevelopment.trusts({c.uri, c.main_frame}), c.trusted_in_development);
}

INSTANTIATE_TEST_SUITE_P(
    Origins, Source,
    ::testing::Values(SourceCase{"app_page", "kesto://localhost/index.html", true, true, true},
                      SourceCase{"app_page_in_capitals", "KESTO://LOCALHOST/", true, true, true},
                      SourceCase{"app_page_subframe", "kesto://localhost/index.html", false, false, false},
                      SourceCase{"dev_server", "http://127.0.0.1:1420/", true, false, true},
                      SourceCase{"dev_server_subframe", "http://127.0.0.1:1420/", false, false, false},
                      SourceCase{"dev_server_other_port", "http://127.0.0.1:1421/", true, false, false},
                      SourceCase{"dev_server_by_name", "http://localhost:1420/", true, false, false},
                      SourceCase{"dev_server_over_https", "https://127.0.0.1:1420/", true, false, false},
                      SourceCase{"lookalike_host", "kesto://localhost.example/", true, false, false},
                      SourceCase{"user_information", "kesto://localhost@example.com/", true, false, false},
                      SourceCase{"app_host_other_scheme", "http://localhost/", true, false, false},
                      SourceCase{"web_page", "https://example.com/", true, false, false},
                      SourceCase{"blank_page", "about:blank", true, false, false},
                      SourceCase{"data_page", "data:text/html,hi", true, false, false},
                      SourceCase{"nothing_shown", "", true, false, false}),
    [](const ::testing::TestParamInfo<SourceCase>& case_info) { return case_info.param.name; });

struct RequestCase {
  const char* name;
  PermissionRequest request;
  bool granted;
  friend void PrintTo(const RequestCase& c, std::ostream* os) { *os << c.name; }
};

class Permission : public ::testing::TestWithParam<RequestCase> {};

using Kind = PermissionRequest::Kind;

TEST_P(Permission, IsGrantedToTheAppPageAsTheInterfaceNeedsIt) {
  const RequestCase& c = GetParam();
  EXPECT_EQ(grant_permission(kRelease, {"kesto://localhost/index.html", true}, c.request), c.granted);
  EXPECT_EQ(grant_permission(kDevelopment, {"http://127.0.0.1:1420/", true}, c.request), c.granted);
}

TEST_P(Permission, IsRefusedToEveryOtherFrameAndPage) {
  const PermissionRequest& request = GetParam().request;
  for (const PageSource source :
       {PageSource{"kesto://localhost/index.html", false}, PageSource{"http://127.0.0.1:1420/", true},
        PageSource{"https://example.com/", true}, PageSource{"about:blank", true}})
    EXPECT_FALSE(grant_permission(kRelease, source, request)) << source.uri << (source.main_frame ? "" : " subframe");
  EXPECT_FALSE(grant_permission(kDevelopment, {"http://127.0.0.1:1420/", false}, request));
  EXPECT_FALSE(grant_permission(kDevelopment, {"https://example.com/", true}, request));
}

INSTANTIATE_TEST_SUITE_P(
    Requests, Permission,
    ::testing::Values(RequestCase{"microphone", {Kind::media_capture, true, false, false}, true},
                      RequestCase{"camera", {Kind::media_capture, false, true, false}, false},
                      RequestCase{"microphone_and_camera", {Kind::media_capture, true, true, false}, false},
                      RequestCase{"screen", {Kind::media_capture, false, false, true}, false},
                      RequestCase{"screen_with_its_sound", {Kind::media_capture, true, false, true}, false},
                      RequestCase{"screen_as_video", {Kind::media_capture, false, true, true}, false},
                      RequestCase{"no_device", {Kind::media_capture, false, false, false}, false},
                      RequestCase{"device_listing", {Kind::device_listing}, true},
                      RequestCase{"clipboard_read", {Kind::clipboard_read}, false},
                      RequestCase{"anything_else", {Kind::other}, false}),
    [](const ::testing::TestParamInfo<RequestCase>& case_info) { return case_info.param.name; });

struct NavigationCase {
  const char* name;
  bool development;
  NavigationKind kind;
  const char* uri;
  NavigationVerdict verdict;
  bool user_gesture = true;
  friend void PrintTo(const NavigationCase& c, std::ostream* os) { *os << c.name; }
};

class Navigation : public ::testing::TestWithParam<NavigationCase> {};

TEST_P(Navigation, KeepsTheViewOnTheAppsOwnPages) {
  const NavigationCase& c = GetParam();
  EXPECT_EQ(decide_navigation(c.development ? kDevelopment : kRelease, c.kind, c.uri, c.user_gesture), c.verdict);
}

constexpr auto kInView = NavigationKind::in_view;
constexpr auto kNewWindow = NavigationKind::new_window;
constexpr auto kLoad = NavigationVerdict::load;
constexpr auto kOutside = NavigationVerdict::open_outside;
constexpr auto kRefuse = NavigationVerdict::refuse;

INSTANTIATE_TEST_SUITE_P(
    Addresses, Navigation,
    ::testing::Values(NavigationCase{"app_page", false, kInView, "kesto://localhost/index.html", kLoad},
                      NavigationCase{"app_page_other_path", false, kInView, "kesto://localhost/settings", kLoad},
                      NavigationCase{"blank_frame", false, kInView, "about:blank", kLoad},
                      NavigationCase{"inline_frame", false, kInView, "about:srcdoc", kLoad},
                      NavigationCase{"app_page_in_new_window", false, kNewWindow, "kesto://localhost/", kRefuse},
                      NavigationCase{"blank_new_window", false, kNewWindow, "about:blank", kRefuse},
                      NavigationCase{"web_link", false, kInView, "https://example.com/", kOutside},
                      NavigationCase{"plain_web_link", false, kInView, "http://example.com/", kOutside},
                      NavigationCase{"web_link_in_new_window", false, kNewWindow, "https://example.com/", kOutside},
                      NavigationCase{"mail_link", false, kInView, "mailto:help@example.com?subject=x", kOutside},
                      NavigationCase{"mail_link_in_capitals", false, kNewWindow, "MAILTO:help@example.com", kOutside},
                      NavigationCase{"lookalike_app_page", false, kInView, "kesto://localhost.example/", kRefuse},
                      NavigationCase{"data_page", false, kInView, "data:text/html,<p>hi</p>", kRefuse},
                      NavigationCase{"script_address", false, kInView, "javascript:alert(1)", kRefuse},
                      NavigationCase{"local_file", false, kInView, "file:///etc/passwd", kRefuse},
                      NavigationCase{"blob", false, kInView, "blob:kesto://localhost/1234", kRefuse},
                      NavigationCase{"other_scheme", false, kInView, "ftp://example.com/", kRefuse},
                      NavigationCase{"no_address", false, kInView, "", kRefuse},
                      NavigationCase{"dev_server_in_release", false, kInView, "http://127.0.0.1:1420/", kOutside},
                      NavigationCase{"dev_server", true, kInView, "http://127.0.0.1:1420/", kLoad},
                      NavigationCase{"dev_server_in_new_window", true, kNewWindow, "http://127.0.0.1:1420/", kRefuse},
                      NavigationCase{"app_page_in_development", true, kInView, "kesto://localhost/", kLoad},
                      NavigationCase{"app_page_by_script", false, kInView, "kesto://localhost/index.html", kLoad,
                                     false},
                      NavigationCase{"web_link_by_script", false, kInView, "https://example.com/", kRefuse, false},
                      NavigationCase{"web_window_by_script", false, kNewWindow, "https://example.com/", kRefuse, false},
                      NavigationCase{"mail_link_by_script", false, kInView, "mailto:help@example.com", kRefuse, false},
                      NavigationCase{"dropped_file", false, kInView, "file:///home/user/report.pdf", kRefuse, false}),
    [](const ::testing::TestParamInfo<NavigationCase>& case_info) { return case_info.param.name; });

TEST(Document, IsAnHtmlOrSvgMediaTypeWhateverItsParameters) {
  const std::pair<const char*, bool> cases[] = {
      {"text/html", true},
      {"text/html; charset=utf-8", true},
      {"TEXT/HTML", true},
      {"image/svg+xml", true},
      {"application/xhtml+xml", true},
      {"text/javascript", false},
      {"text/css", false},
      {"image/png", false},
      {"application/json", false},
      {"text/htmlx", false},
      {"", false},
  };
  for (const auto& [type, document] : cases) EXPECT_EQ(is_document(type), document) << type;
}

TEST(ContextMenu, KeepsOnlyEditingItemsAndOnlyOnEditableTextOrASelection) {
  using enum MenuAction;
  // As WebKit offers them: in a text field, on selected page text, on a link, on the empty page.
  const std::vector<MenuAction> field{other, cut, copy, paste, other, other, select_all, other, other};
  const std::vector<MenuAction> selected_text{copy, other, other};
  const std::vector<MenuAction> link{other, other, other, copy, other};
  const std::vector<MenuAction> page{other, other, other, other};
  struct Case {
    const char* name;
    bool editable, selection;
    std::vector<MenuAction> offered, kept;
  };
  const Case cases[] = {
      {"text_field", true, false, field, {cut, copy, paste, select_all}},
      {"text_field_with_selection", true, true, field, {cut, copy, paste, select_all}},
      {"selected_page_text", false, true, selected_text, {copy}},
      {"selection_offered_cut_and_paste", false, true, {cut, copy, paste, select_all}, {copy, select_all}},
      {"link", false, false, link, {}},
      {"link_in_a_selection", false, true, link, {copy}},
      {"empty_page", false, false, page, {}},
      {"copy_offered_without_selection", false, false, {copy, select_all}, {}},
      {"items_offered_twice", true, false, {copy, copy, paste}, {copy, paste}},
  };
  for (const Case& c : cases) EXPECT_EQ(editing_menu(c.editable, c.selection, c.offered), c.kept) << c.name;
}

}  // namespace
}  // namespace kesto
