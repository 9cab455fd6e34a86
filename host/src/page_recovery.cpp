#include "page_recovery.h"

namespace kesto {

RecoveryStep PageRecovery::on_end(Clock::time_point now) {
  const bool soon_again = last_end_ && now - *last_end_ < kQuietTime;
  last_end_ = now;
  return soon_again ? RecoveryStep::give_up : RecoveryStep::reload;
}

std::string restarted_address(std::string_view page_address) {
  std::string address(page_address.substr(0, page_address.find_first_of("?#")));
  return address + "?restarted";
}

namespace {

std::string_view reason_of(PageProcessEnd end) {
  switch (end) {
    case PageProcessEnd::crashed: return "The window's page crashed twice within half a minute.";
    case PageProcessEnd::out_of_memory: return "The window's page ran out of memory twice within half a minute.";
    case PageProcessEnd::ended: return "The window's page was ended twice within half a minute.";
  }
  return {};
}

}  // namespace

// A form rather than a script, so the button works whatever the page may run.
std::string recovery_page(PageProcessEnd end, std::string_view page_address) {
  std::string page =
      "<!doctype html><html><head><meta charset=\"utf-8\"><title>Kesto stopped</title><style>"
      "body{margin:0;height:100vh;display:flex;align-items:center;justify-content:center;background:#08090c;"
      "color:#d8dce4;font:15px system-ui,sans-serif}main{max-width:420px;padding:24px}"
      "h1{font-size:20px;margin:0 0 12px}p{color:#9aa1ad;line-height:1.5}"
      "button{margin-top:12px;padding:10px 22px;border:0;border-radius:8px;background:#7fe3b8;color:#08090c;"
      "font:600 15px system-ui,sans-serif;cursor:pointer}</style></head><body><main class=\"kesto-recovery\">"
      "<h1>Kesto stopped</h1><p>";
  page.append(reason_of(end));
  page.append(" It was not restarted again, so that it does not keep stopping.</p><form method=\"get\" action=\"");
  page.append(page_address.substr(0, page_address.find_first_of("?#")));
  page.append("\"><button type=\"submit\">Reload</button></form></main></body></html>");
  return page;
}

}  // namespace kesto
