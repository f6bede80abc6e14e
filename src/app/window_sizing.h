#pragma once
// The main window's sizing rules, in plain pixel numbers: the start layout, the
// resize rule (FormResize), the maximizing of a window too large for the
// desktop, where a dialog opens over the window, and the geometry a
// configuration saves and applies. The window measures itself and places its
// widgets where these say.

#include <cstdint>

#include "settings/capture_settings.h"

namespace tallowin {

struct PixelSize {
  int width = 0;
  int height = 0;
};

struct PixelPoint {
  int x = 0;
  int y = 0;
  friend bool operator==(const PixelPoint&, const PixelPoint&) = default;
};

// A rectangle as its left/top corner and its size (a width of 0 is empty).
struct PixelRect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
};

// The two parts a splitter divides `total` pixels into.
struct SplitSizes {
  int first = 0;
  int second = 0;
  friend bool operator==(const SplitSizes&, const SplitSizes&) = default;
};

// The window's client area at start-up and the parts' start sizes.
inline constexpr PixelSize kStartClientSize{758, 569};
inline constexpr int kStartHistoryWidth = 281;
inline constexpr int kStartActionsHeight = 360;
// A client area needs this much room to spare on the desktop, in both directions.
inline constexpr int kDesktopSpare = 50;

// The start layout: the history column and the actions area at their start
// sizes, the content area and the right column taking the rest of `total`
// (the splitter's length without its handle).
SplitSizes StartColumns(int total);
SplitSizes StartRows(int total);

// FormResize: the history column takes a third of the width (rounded down),
// the actions area three fifths of the right column's height (a multiple of
// three fifths' worth of whole fifths); the other part gets the rest.
SplitSizes ResizeColumns(int total);
SplitSizes ResizeRows(int total);

// A client area that does not fit the desktop with kDesktopSpare pixels to
// spare in either direction.
bool TooLargeForDesktop(PixelSize client, PixelSize desktop);

// The window is maximized at its first activation when it came out of the
// start-up too large, or when a start-up configuration asked for it (PF on).
// A request that comes after the window was already activated is carried out
// at once: no activation is left to wait for.
class FirstActivationMaximize {
 public:
  // A start-up configuration asks for a maximized window.
  void Request() { pending_ = true; }
  // The start-up is over; `client` is the configured client area. True: maximize now.
  bool Configured(PixelSize client, PixelSize desktop, bool active);
  // The window became active. True (once): maximize now.
  bool Activated();
  bool Pending() const { return pending_; }

 private:
  bool pending_ = false;
};

// A file entry of the configuration menu may be as wide as twice the link
// line under the window plus 30 pixels; a wider path is shortened.
int ConfigurationCaptionLimit(int linkLineWidth);

// The top-left corner that centres a `dialog` on `frame` (the window with its
// frame), rounding as the toolkit's rectangle centres do.
PixelPoint CentredOn(PixelRect frame, PixelSize dialog);

// What a configuration saves of the window: a maximized window its restored
// size (`normal` is its restored frame-less rectangle, `frameExtra` what the
// menu and status bars add to the client height), any other its client area.
struct WindowState {
  bool maximized = false;
  PixelRect normal;     // the restored geometry (frame-less)
  PixelSize client;     // the client area now
  int frameExtra = 0;   // window height minus client height
  PixelPoint position;  // the window's position now
};
WindowGeometry SavedGeometry(const WindowState& now);

// Where a loaded geometry puts the window: its client area plus `frameExtra`,
// at the saved position, or where it is for a coordinate the file lacked.
PixelRect AppliedGeometry(const WindowGeometry& loaded, int frameExtra, PixelPoint position);

}  // namespace tallowin
