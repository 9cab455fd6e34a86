// The talk key on X11: a passive grab of the combination on the root window, so its presses come
// to this program whichever window has the focus, and never to that window.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <gdk/gdkx.h>

#include <optional>
#include <vector>

#include "talk_key_gtk.h"

namespace kesto {
namespace {

// Where the server cannot report repeats as presses alone, a repeat's release and press arrive
// together; a release still alone after this long ends the hold.
constexpr guint kSettleMs = 30;

class X11TalkKey final : public TalkKeyGrab {
public:
  X11TalkKey(GdkDisplay* display, std::shared_ptr<EventSink> events)
      : display_(display),
        xdisplay_(gdk_x11_display_get_xdisplay(display)),
        root_(gdk_screen_get_root_window(gdk_display_get_default_screen(display))),
        hold_(std::move(events)) {
    Bool supported = False;
    XkbSetDetectableAutoRepeat(xdisplay_, True, &supported);
    repeats_are_presses_ = supported != False;
    gdk_window_add_filter(root_, on_event, this);
  }

  X11TalkKey(const X11TalkKey&) = delete;
  X11TalkKey& operator=(const X11TalkKey&) = delete;

  ~X11TalkKey() override {
    let_go();
    gdk_window_remove_filter(root_, on_event, this);
  }

  void set(std::optional<KeyCombination> combination, Done done) override {
    let_go();
    if (!combination) return done({TalkKeyResult::Kind::cleared, ""});
    const KeySym symbol = XStringToKeysym(combination->keysym.c_str());
    const KeyCode code = symbol == NoSymbol ? 0 : XKeysymToKeycode(xdisplay_, symbol);
    if (code == 0)
      return done({TalkKeyResult::Kind::refused, combination_text(*combination) + " is not on this keyboard"});
    const Grabbed wanted{code, modifier_mask(combination->modifiers), lock_variants()};
    // Another client's grab of any variant answers BadAccess; then none of them is kept.
    gdk_x11_display_error_trap_push(display_);
    for (const unsigned locks : wanted.lock_variants)
      XGrabKey(xdisplay_, wanted.code, wanted.modifiers | locks, GDK_WINDOW_XID(root_), False, GrabModeAsync,
               GrabModeAsync);
    if (gdk_x11_display_error_trap_pop(display_) != 0) {
      ungrab(wanted);
      return done({TalkKeyResult::Kind::taken, ""});
    }
    grabbed_ = wanted;
    done({TalkKeyResult::Kind::bound, ""});
  }

private:
  struct Grabbed {
    KeyCode code;
    unsigned modifiers;
    // As they were when grabbed: the lock keys' modifiers may be remapped before letting go.
    std::vector<unsigned> lock_variants;
  };

  unsigned modifier_mask(unsigned modifiers) const {
    const auto mapped = [this](KeySym symbol, unsigned usual) {
      const unsigned mask = XkbKeysymToModifiers(xdisplay_, symbol);
      return mask != 0 ? mask : usual;
    };
    unsigned mask = 0;
    if (modifiers & KeyCombination::ctrl) mask |= ControlMask;
    if (modifiers & KeyCombination::shift) mask |= ShiftMask;
    if (modifiers & KeyCombination::alt) mask |= mapped(XK_Alt_L, Mod1Mask);
    if (modifiers & KeyCombination::super) mask |= mapped(XK_Super_L, Mod4Mask);
    return mask;
  }

  // Caps Lock, Num Lock and Scroll Lock change the modifier state a grab matches exactly, so the
  // combination is grabbed once for every way they may be set.
  std::vector<unsigned> lock_variants() const {
    std::vector<unsigned> locks{LockMask};
    for (const KeySym symbol : {XK_Num_Lock, XK_Scroll_Lock}) {
      const unsigned mask = XkbKeysymToModifiers(xdisplay_, symbol);
      if (mask != 0 && mask != LockMask) locks.push_back(mask);
    }
    std::vector<unsigned> variants;
    for (unsigned subset = 0; subset < (1u << locks.size()); ++subset) {
      unsigned variant = 0;
      for (std::size_t i = 0; i < locks.size(); ++i)
        if (subset & (1u << i)) variant |= locks[i];
      variants.push_back(variant);
    }
    return variants;
  }

  void ungrab(const Grabbed& grab) {
    gdk_x11_display_error_trap_push(display_);
    for (const unsigned locks : grab.lock_variants)
      XUngrabKey(xdisplay_, grab.code, grab.modifiers | locks, GDK_WINDOW_XID(root_));
    gdk_x11_display_error_trap_pop_ignored(display_);
  }

  void let_go() {
    if (settle_source_ != 0) g_source_remove(settle_source_);
    settle_source_ = 0;
    hold_.end();
    if (grabbed_) ungrab(*grabbed_);
    grabbed_.reset();
  }

  static GdkFilterReturn on_event(GdkXEvent* native, GdkEvent*, gpointer self) {
    auto* grab = static_cast<X11TalkKey*>(self);
    const auto* event = static_cast<XEvent*>(native);
    if ((event->type != KeyPress && event->type != KeyRelease) || !grab->grabbed_ ||
        event->xkey.keycode != grab->grabbed_->code)
      return GDK_FILTER_CONTINUE;
    if (event->type == KeyPress) {
      grab->hold_.press(static_cast<std::uint32_t>(event->xkey.time));
    } else {
      grab->hold_.release(static_cast<std::uint32_t>(event->xkey.time));
      grab->settle_soon();
    }
    return GDK_FILTER_REMOVE;
  }

  void settle_soon() {
    if (repeats_are_presses_) return hold_.settle();
    if (settle_source_ != 0) g_source_remove(settle_source_);
    settle_source_ = g_timeout_add(kSettleMs, settle_now, this);
  }

  static gboolean settle_now(gpointer self) {
    auto* grab = static_cast<X11TalkKey*>(self);
    grab->settle_source_ = 0;
    grab->hold_.settle();
    return G_SOURCE_REMOVE;
  }

  GdkDisplay* display_;
  Display* xdisplay_;
  GdkWindow* root_;
  TalkKeyHold hold_;
  bool repeats_are_presses_ = false;
  std::optional<Grabbed> grabbed_;
  guint settle_source_ = 0;
};

}  // namespace

std::unique_ptr<TalkKeyGrab> create_x11_talk_key(GdkDisplay* display, std::shared_ptr<EventSink> events) {
  return std::make_unique<X11TalkKey>(display, std::move(events));
}

}  // namespace kesto
