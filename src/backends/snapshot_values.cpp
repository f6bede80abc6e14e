/*
 * Turns a snapshot's raw target bytes into clipboard content and a picture. DecodeSnapshotValues
 * decodes the Unicode text and the first decodable picture, freeing the text's bytes. Its result
 * is moved into SnapshotContent, which builds the content. ReturnSnapshotMemory then trims the
 * heap, and ContentPicture later chooses which picture to hand out.
 */
#include "backends/snapshot_values.h"

#include <QByteArray>
#include <QImage>
#include <malloc.h>

#include "backends/raster_qimage.h"
#include "base/errors.h"

namespace tallowin {
namespace {

// 1 << 20 is 1,048,576 bytes; the test below is strict, so a snapshot of exactly that size is not
// trimmed.
constexpr std::size_t kTrimAfterBytes = std::size_t{1} << 20;

}  // namespace

DecodedValues DecodeSnapshotValues(const std::vector<std::string>& targets, TargetData& data,
                                   const TextTargetRule& rule, const std::set<std::string>& decodable) {
  DecodedValues decoded;
  if (const std::string* target = UnicodeTextTarget(targets, rule)) {
    auto it = data.find(*target);
    if (it != data.end()) {
      decoded.text = DecodeUnicodeText(it->second);
      decoded.replacedBytes = it->second.size();
      // Swapping with an empty vector releases the capacity, which clear() would keep; the key
      // stays in the map with no bytes.
      std::vector<std::uint8_t>().swap(it->second);
    }
  }
  if (const std::string* target = PictureTarget(decodable, targets, data)) {
    const std::vector<std::uint8_t>& bytes = data.at(*target);
    std::optional<RasterImage> raster = DecodePicture(bytes.data(), bytes.size());
    if (raster) decoded.picture = std::make_shared<const RasterImage>(std::move(*raster));
    // Set even when decoding failed, so the encoded bytes still reach the content.
    decoded.pictureBytes = {*target, SharedTargetData(data, *target)};
  }
  return decoded;
}

ClipboardContent SnapshotContent(TargetFormatRegistry& registry, const std::vector<std::string>& targets,
                                 const TargetData& data, const TextTargetRule& rule, DecodedValues decoded) {
  ClipboardContent content =
      ContentFromTargets(registry, targets, data, std::move(decoded.text), rule, decoded.pictureBytes);
  // The decoded picture is kept only when the content carries encoded image bytes.
  if (content.encodedImage) content.decodedImage = std::move(decoded.picture);
  return content;
}

void ReturnSnapshotMemory(std::size_t snapshotBytes) {
  if (snapshotBytes > kTrimAfterBytes) malloc_trim(0);
}

std::optional<RasterImage> DecodePicture(const void* data, std::size_t size) {
  const QByteArray bytes = QByteArray::fromRawData(static_cast<const char*>(data), static_cast<qsizetype>(size));
  return RasterFromQImage(QImage::fromData(bytes));
}

SharedRaster ContentPicture(const ClipboardContent& content, const SharedRaster& written) {
  // The picture we wrote wins only while the content still has the bitmap format.
  if (written && content.Has(kFormatBitmap)) return written;
  if (!content.Has(kFormatBitmap)) throw TallowinError(kUnsupportedClipboardFormat);
  if (content.decodedImage) return content.decodedImage;
  if (!content.encodedImage || content.encodedImage->empty()) throw TallowinError(kUnsupportedClipboardFormat);
  std::optional<RasterImage> raster = DecodePicture(content.encodedImage->data(), content.encodedImage->size());
  if (!raster) throw TallowinError(kUnsupportedClipboardFormat);
  return std::make_shared<const RasterImage>(std::move(*raster));
}

}  // namespace tallowin
