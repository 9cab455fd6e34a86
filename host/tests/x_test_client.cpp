// Another X client for the real-window tests. "window" maps a window, gives it the keyboard focus,
// prints "ready" and then one line per key it receives ("press space"); "grab KEYSYM MODIFIER..."
// grabs that key with exactly those modifiers (ctrl, alt, shift, super) on the root window, as
// another program's shortcut would, and prints "ready", or "taken" when it cannot. Both run until
// they are ended. "close WINDOW" asks that window to close, as a window manager's close button
// does, and ends.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>

namespace {

bool grab_failed = false;

int on_error(Display*, XErrorEvent* error) {
  if (error->error_code == BadAccess) grab_failed = true;
  return 0;
}

int run_window(Display* display) {
  const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 700, 500, 320, 200, 0, 0, 0xffffff);
  XStoreName(display, window, "another program");
  XSelectInput(display, window, KeyPressMask | KeyReleaseMask | StructureNotifyMask);
  XMapRaised(display, window);
  for (XEvent event; XNextEvent(display, &event), event.type != MapNotify;) {
  }
  XSetInputFocus(display, window, RevertToParent, CurrentTime);
  XSync(display, False);
  std::printf("ready %lu\n", window);
  std::fflush(stdout);
  for (XEvent event;;) {
    XNextEvent(display, &event);
    if (event.type != KeyPress && event.type != KeyRelease) continue;
    const char* name = XKeysymToString(XLookupKeysym(&event.xkey, 0));
    std::printf("%s %s\n", event.type == KeyPress ? "press" : "release", name ? name : "?");
    std::fflush(stdout);
  }
}

int run_grab(Display* display, int count, char** names) {
  const std::map<std::string, unsigned> masks{
      {"ctrl", ControlMask}, {"alt", Mod1Mask}, {"shift", ShiftMask}, {"super", Mod4Mask}};
  unsigned modifiers = 0;
  for (int i = 1; i < count; ++i) {
    const auto mask = masks.find(names[i]);
    if (mask == masks.end()) return std::fprintf(stderr, "unknown modifier %s\n", names[i]), 2;
    modifiers |= mask->second;
  }
  const KeyCode code = XKeysymToKeycode(display, XStringToKeysym(names[0]));
  XSetErrorHandler(on_error);
  XGrabKey(display, code, modifiers, DefaultRootWindow(display), False, GrabModeAsync, GrabModeAsync);
  XSync(display, False);
  std::printf(grab_failed ? "taken\n" : "ready\n");
  std::fflush(stdout);
  for (XEvent event;;) XNextEvent(display, &event);
}

int run_close(Display* display, Window window) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, window, False, NoEventMask, &event);
  XSync(display, False);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return std::fprintf(stderr, "no display\n"), 1;
  if (argc == 2 && std::strcmp(argv[1], "window") == 0) return run_window(display);
  if (argc >= 3 && std::strcmp(argv[1], "grab") == 0) return run_grab(display, argc - 2, argv + 2);
  if (argc == 3 && std::strcmp(argv[1], "close") == 0) return run_close(display, std::stoul(argv[2]));
  std::fprintf(stderr, "usage: x_test_client window | grab KEYSYM MODIFIER... | close WINDOW\n");
  return 2;
}
