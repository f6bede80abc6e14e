/*
 * Holds the text view as a list of shared lines, the page and tab selection, the shown picture and
 * its scroll position, and calls onChanged after each change a view must redraw for. The text is
 * never stored joined: TextSize and TextPrefix walk the lines, adding CR LF after each. Every
 * scroll position goes through Clamp. ShowImage and SetViewportSize re-clamp the current position,
 * while ScrollTo and dragging clamp the requested one.
 */
#include "history/content_views_model.h"

#include <algorithm>

namespace tallowin {

namespace {

constexpr std::u16string_view kLineBreak = u"\r\n";

}  // namespace

void ContentViewsModel::ClearText() {
  lines_.clear();
  ++textRevision_;  // also when nothing was shown: the view may hold what the user typed
  Changed();
}

void ContentViewsModel::AddTextLine(SharedText text) {
  lines_.push_back(text ? std::move(text) : MakeSharedText({}));
  ++textRevision_;
  Changed();
}

std::u16string ContentViewsModel::Text() const { return TextPrefix(TextSize()); }

std::size_t ContentViewsModel::TextSize() const {
  std::size_t size = 0;
  for (const SharedText& line : lines_) size += line->size() + kLineBreak.size();
  return size;
}

// Each line and its CR LF are cut to the units still missing, so a limit can end inside a line or
// between CR and LF. With lines "ab" and "c" and a limit of 5, the result is "ab" plus CR LF (4
// units), then "c" (5 units), and the second break is cut to nothing.
std::u16string ContentViewsModel::TextPrefix(std::size_t units) const {
  std::u16string prefix;
  prefix.reserve(std::min(units, TextSize()));
  for (const SharedText& line : lines_) {
    if (prefix.size() >= units) break;
    prefix.append(std::u16string_view(*line).substr(0, units - prefix.size()));
    prefix.append(kLineBreak.substr(0, units - prefix.size()));
  }
  return prefix;
}

void ContentViewsModel::ShowPage(ContentPage page) {
  page_ = page;
  Changed();
}

// Setting -1 first makes SelectTab(0) a real change even if tab 0 was selected, so TabSet1Change
// runs for the new texts.
void ContentViewsModel::SetTabs(std::u16string first, std::u16string second) {
  tabs_ = {std::move(first), std::move(second)};
  selectedTab_ = -1;
  SelectTab(0);
}

void ContentViewsModel::SelectTab(int index) {
  if (index < 0 || index > 1 || index == selectedTab_) return;
  selectedTab_ = index;
  TabSet1Change(index);
  Changed();
}

// The first tab's text decides the page: the word for text in any language gives the text page,
// any other text gives the image page.
void ContentViewsModel::TabSet1Change(int index) {
  if (index == 1) {
    page_ = ContentPage::Details;
  } else {
    page_ = IsTermInAnyLanguage(tabs_[0], kTextWord) ? ContentPage::Text : ContentPage::Image;
  }
}

void ContentViewsModel::ShowImage(SharedRaster image) {
  image_ = std::move(image);
  ClampScroll();
  Changed();
}

// Works in 64 bits so range minus viewport cannot overflow; a negative viewport counts as 0. With
// a range of 800 and a viewport of 300, positions run 0 to 500, so 650 becomes 500 and -20 becomes
// 0; a viewport of 1000 allows only 0.
std::int32_t ContentViewsModel::Clamp(std::int64_t position, std::int32_t range, std::int32_t viewport) {
  const std::int64_t last = std::max<std::int64_t>(0, std::int64_t{range} - std::max(0, viewport));
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(position, 0, last));
}

// Reports whether the position moved, so SetViewportSize redraws only then.
bool ContentViewsModel::ClampScroll() {
  const std::int32_t x = Clamp(scrollX_, HorizontalRange(), viewportWidth_);
  const std::int32_t y = Clamp(scrollY_, VerticalRange(), viewportHeight_);
  const bool moved = x != scrollX_ || y != scrollY_;
  scrollX_ = x;
  scrollY_ = y;
  return moved;
}

void ContentViewsModel::SetViewportSize(std::int32_t width, std::int32_t height) {
  viewportWidth_ = width;
  viewportHeight_ = height;
  if (ClampScroll()) Changed();
}

void ContentViewsModel::ScrollTo(std::int32_t x, std::int32_t y) { MoveScroll(x, y); }

// Targets are 64-bit so position plus drag distance cannot overflow before clamping; an unchanged
// clamped result calls no onChanged.
void ContentViewsModel::MoveScroll(std::int64_t x, std::int64_t y) {
  const std::int32_t newX = Clamp(x, HorizontalRange(), viewportWidth_);
  const std::int32_t newY = Clamp(y, VerticalRange(), viewportHeight_);
  if (newX == scrollX_ && newY == scrollY_) return;
  scrollX_ = newX;
  scrollY_ = newY;
  Changed();
}

void ContentViewsModel::ImageMouseDown(ScreenPoint p) { dragOrigin_ = p; }

// The origin follows the pointer on every move. From origin x 100 at scroll 50, moving to x 110
// scrolls to 40.
void ContentViewsModel::ImageMouseMove(ScreenPoint p, bool leftButtonHeld) {
  if (!leftButtonHeld || !dragOrigin_) return;
  const ScreenPoint origin = *dragOrigin_;
  dragOrigin_ = p;
  MoveScroll(std::int64_t{scrollX_} + origin.x - p.x, std::int64_t{scrollY_} + origin.y - p.y);
}

void ContentViewsModel::ImageMouseUp() { dragOrigin_.reset(); }

}  // namespace tallowin
