/*
 * Turns the window sizing rules into arithmetic on pixel counts. FirstActivationMaximize holds one
 * pending flag that Request, Configured and Activated set and consume, so one request leads to at
 * most one maximize.
 */
#include "app/window_sizing.h"

namespace tallowin {

// For a total of 758 this gives 281 and 477.
SplitSizes StartColumns(int total) { return {kStartHistoryWidth, total - kStartHistoryWidth}; }

SplitSizes StartRows(int total) { return {total - kStartActionsHeight, kStartActionsHeight}; }

SplitSizes ResizeColumns(int total) {
  // For a total of 758, 758/3 = 252, which gives 252 and 506.
  const int left = total / 3;
  return {left, total - left};
}

SplitSizes ResizeRows(int total) {
  // For a total of 569, 569/5 = 113 and 113*3 = 339, which gives 230 and 339.
  const int lower = (total / 5) * 3;
  return {total - lower, lower};
}

bool TooLargeForDesktop(PixelSize client, PixelSize desktop) {
  // The comparison is strict. On a desktop 1920 wide, a client 1870 wide still fits, but one 1871
  // wide does not.
  return client.height + kDesktopSpare > desktop.height || client.width + kDesktopSpare > desktop.width;
}

bool FirstActivationMaximize::Configured(PixelSize client, PixelSize desktop, bool active) {
  if (TooLargeForDesktop(client, desktop)) pending_ = true;
  // A window that is not yet active keeps the flag for Activated; an active one maximizes now and
  // clears it.
  if (!pending_ || !active) return false;
  pending_ = false;
  return true;
}

bool FirstActivationMaximize::Activated() {
  const bool due = pending_;
  pending_ = false;
  return due;
}

int ConfigurationCaptionLimit(int linkLineWidth) { return 2 * linkLineWidth + 30; }

PixelPoint CentredOn(PixelRect frame, PixelSize dialog) {
  // A rectangle's centre is the middle of its first and last pixel, rounded
  // toward zero; the dialog's own rectangle starts at 0, 0.
  const auto centre = [](std::int64_t first, int length) {
    // The 64-bit sum keeps first+first+length from overflowing. For a frame with left 100 and
    // width 800, the centre is 999/2 = 499; for a dialog 300 wide it is 299/2 = 149, so the
    // dialog's left is 350.
    return static_cast<int>((first + (first + length - 1)) / 2);
  };
  return {centre(frame.left, frame.width) - centre(0, dialog.width),
          centre(frame.top, frame.height) - centre(0, dialog.height)};
}

WindowGeometry SavedGeometry(const WindowState& now) {
  WindowGeometry g;
  g.maximized = now.maximized;
  g.clientWidth = now.maximized ? now.normal.width : now.client.width;
  // The restored rectangle includes the bars, so they are taken off. For example, a normal height
  // of 620 with frameExtra 51 saves 569.
  g.clientHeight = now.maximized ? now.normal.height - now.frameExtra : now.client.height;
  g.top = now.position.y;
  g.left = now.position.x;
  return g;
}

PixelRect AppliedGeometry(const WindowGeometry& loaded, int frameExtra, PixelPoint position) {
  // A coordinate missing from the file keeps the window's current one, and the bars' height is
  // added back to the saved client height.
  return {loaded.left.value_or(position.x), loaded.top.value_or(position.y), loaded.clientWidth,
          loaded.clientHeight + frameExtra};
}

}  // namespace tallowin
