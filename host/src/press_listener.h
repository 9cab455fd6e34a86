#pragma once

namespace kesto {

// Presses seen natively, as they happen, however busy the page is: the primary button on the page
// at (x, y) in its CSS pixels, and the global talk key going down. Called on the main loop's thread.
class PressListener {
public:
  virtual ~PressListener() = default;
  virtual void pointer_press(double x, double y) = 0;
  virtual void talk_key_press() = 0;
};

}  // namespace kesto
