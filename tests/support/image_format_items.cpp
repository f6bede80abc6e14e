// The settings a test makes offer the image writers' format items, as the
// program's core arranges for the program itself.
#include "image/formats/image_format.h"
#include "settings/capture_settings.h"

namespace {

const bool kImageFormatItemsProvided = [] {
  tallowin::SetImageFormatItemsProvider(&tallowin::ImageFormatItems);
  return true;
}();

}  // namespace
