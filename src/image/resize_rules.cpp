/*
 * Decides whether a captured picture is resized, computes its target size from the box in
 * ResizeRules, and maps a method name to a resampling filter. A caller asks ShouldResize and, when
 * it is true, ResizeTarget. Either function may turn the box to match the picture's orientation.
 * Rounding is done explicitly, so the result does not depend on the floating-point rounding mode.
 */
#include "image/resize_rules.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <utility>

#include "settings/capture_settings.h"

namespace tallowin {
namespace {

// A square counts as not landscape, so a square picture and a 640x480 box differ in orientation.
bool Landscape(std::int64_t width, std::int64_t height) { return width > height; }

// Rounds half to even whatever rounding mode the process runs in.
std::int64_t RoundHalfEven(long double v) {
  const long double down = std::floor(v);
  const long double rest = v - down;
  auto result = static_cast<std::int64_t>(down);
  // Example: 2.5 gives 2 and 3.5 gives 4; -2.5 gives -2, because its floor is -3, the rest is 0.5
  // and -3 is odd.
  if (rest > 0.5L || (rest == 0.5L && (result % 2 != 0))) ++result;
  return result;
}

std::int32_t ClampToBox(std::int64_t side, std::int32_t boxSide) {
  side = std::min<std::int64_t>(side, boxSide);
  // Only the upper bound comes from the box; the lower limit just keeps the value within int32.
  return static_cast<std::int32_t>(std::max<std::int64_t>(side, INT32_MIN));
}

}  // namespace

bool ShouldResize(std::int32_t w, std::int32_t h, const ResizeRules& r) {
  const std::int32_t mw = r.maxWidth, mh = r.maxHeight;
  if (r.whenBigger && r.whenSmaller) return true;
  if (!r.whenBigger && !r.whenSmaller) return false;
  if (r.whenBigger) {
    if (w < mw && h < mh) return false;
    // With a 640x480 box, a 400x600 picture is not below the box, but it is below the turned
    // 480x640 box, so it is left alone.
    if (r.turnBox && w < mh && h < mw) return false;
    return true;
  }
  if (w > mw && h > mh) return false;
  if (r.turnBox && w > mh && h > mw) return false;
  return true;
}

PictureSize ResizeTarget(std::int32_t w, std::int32_t h, const ResizeRules& r) {
  std::int32_t mw = r.maxWidth, mh = r.maxHeight;
  const bool orientationsDiffer = Landscape(w, h) != Landscape(mw, mh);
  if (!r.keepProportions) {
    if (r.turnBox && orientationsDiffer) return {mh, mw};
    return {mw, mh};
  }
  if (r.turnBox && orientationsDiffer) std::swap(mw, mh);
  const long double ratioW = static_cast<long double>(mw) / w;
  const long double ratioH = static_cast<long double>(mh) / h;
  const long double ratio = ratioH <= ratioW ? ratioH : ratioW;
  // Example: 1280x720 into 640x480 gives ratios 0.5 and 0.667; the smaller one scales the picture
  // to 640x360.
  return {ClampToBox(RoundHalfEven(w * ratio), mw), ClampToBox(RoundHalfEven(h * ratio), mh)};
}

std::optional<ResampleFilter> FilterFromName(std::u16string_view name) {
  // The method names are the terms of act_sizemethode, a row per method.
  constexpr ResampleFilter kRowFilters[] = {ResampleFilter::Bicubic, ResampleFilter::Bilinear, ResampleFilter::Nearest};
  const std::span<const Term> methods = Describe(Setting::act_sizemethode).terms;
  const std::u16string_view prefix = name.substr(0, 3);
  for (std::size_t row = 0; row < methods.size() && row < std::size(kRowFilters); ++row) {
    for (const std::u16string_view method : methods[row]) {
      // A name shorter than three characters never matches, since each compared method prefix has
      // exactly three.
      if (method.size() >= 3 && method.substr(0, 3) == prefix) return kRowFilters[row];
    }
  }
  return std::nullopt;
}

}  // namespace tallowin
