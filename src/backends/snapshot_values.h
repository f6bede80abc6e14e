#pragma once
// The steps every clipboard backend takes from a snapshot of a foreign
// selection to the content its pass works on, whichever protocol read it:
// on the reader's thread, the decodings that would stall the window's thread
// on large content; on the window's thread, the numbered content; afterwards,
// the freed memory given back.

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/raster_image.h"
#include "clipboard/clipboard.h"
#include "clipboard/x11_formats.h"

namespace tallowin {

using TargetData = std::map<std::string, std::vector<std::uint8_t>>;

struct DecodedValues {
  SharedText text;                  // the Unicode text target as UTF-16
  std::size_t replacedBytes = 0;    // the size of the UTF-8 bytes the text replaced
  SharedRaster picture;             // the picture target, when it decodes
  SharedTargetBytes pictureBytes;   // that target's bytes, shared
};

// Reader's thread: decodes the Unicode text target under `rule` (its bytes in
// `data` are then freed; the decoded text stands for them) and the first
// target of `targets` that is one of `decodable` and was read.
DecodedValues DecodeSnapshotValues(const std::vector<std::string>& targets, TargetData& data,
                                   const TextTargetRule& rule, const std::set<std::string>& decodable);

// Window's thread: the content a pass over the snapshot works on.
ClipboardContent SnapshotContent(TargetFormatRegistry& registry, const std::vector<std::string>& targets,
                                 const TargetData& data, const TextTargetRule& rule, DecodedValues decoded);

// After a snapshot of at least a megabyte, its freed pages go back to the
// system: glibc keeps large freed blocks of a worker's arena otherwise, for good.
void ReturnSnapshotMemory(std::size_t snapshotBytes);

// The picture of encoded clipboard bytes, as Qt's image readers decode it.
std::optional<RasterImage> DecodePicture(const void* data, std::size_t size);

// The picture a backend hands out for `content`: the one it wrote itself
// (`written`), the one decoded on the reader's thread, or the encoded one
// decoded now. Raises "unsupported clipboard format" when there is none.
SharedRaster ContentPicture(const ClipboardContent& content, const SharedRaster& written);

}  // namespace tallowin
