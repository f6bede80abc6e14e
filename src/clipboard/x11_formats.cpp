/*
 * Turns the named targets that an X11 or MIME selection owner offers into numbered clipboard
 * formats, and turns registered numbers back into names. TargetFormatRegistry keeps a two-way map
 * between names and the numbers it hands out, along with the set of image targets the picture
 * decoder reads. ContentFromTargets walks the owner's targets once. Before that walk,
 * UnicodeTextTarget and PictureTarget pick the single target that supplies the text and the single
 * target that supplies the picture. The result is a ClipboardContent whose formats are in the
 * owner's order and whose bytes are shared copies. SetDecodableImages must run before
 * ContentFromTargets, or no target becomes format 2.
 */
#include "clipboard/x11_formats.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <random>

#include "base/utf.h"

namespace tallowin {

std::string NewInstanceMarker() {
  std::random_device random;
  char token[40];
  // The token is two random 32-bit values as 8 hex digits each, a dot, and the process id. The
  // 40-byte buffer holds that with room to spare, and snprintf would truncate rather than
  // overflow.
  std::snprintf(token, sizeof token, "%08x%08x.%d", random(), random(), static_cast<int>(::getpid()));
  return std::string(kInstanceMarkerPrefix) + token;
}

// Only the prefix is compared, so a marker carrying this instance's own token matches as well.
bool IsInstanceMarker(std::string_view target) { return target.starts_with(kInstanceMarkerPrefix); }

namespace {

// With `terminate`, one zero byte follows the copied bytes, so 5 bytes become 6. The reserve makes
// that push_back need no second allocation.
SharedBytes Bytes(const std::vector<std::uint8_t>& v, bool terminate = false) {
  auto bytes = std::make_shared<std::string>();
  bytes->reserve(v.size() + (terminate ? 1 : 0));
  bytes->assign(v.begin(), v.end());
  if (terminate) bytes->push_back('\0');
  return bytes;
}

}  // namespace

FormatNumber TargetFormatRegistry::NumberFor(const std::string& target) {
  auto it = numbers_.find(target);
  if (it != numbers_.end()) return it->second;
  // The 16-bit space above 49152 holds 16384 names; a process that sees more
  // reuses the last number rather than wrapping into the predefined range.
  const FormatNumber number = next_;
  // Once next_ reaches 0xFFFF it stays there, so every later new name also gets 0xFFFF. names_
  // keeps only the first of those names, because emplace never overwrites.
  if (next_ < 0xFFFF) ++next_;
  numbers_.emplace(target, number);
  names_.emplace(number, target);
  return number;
}

// Only numbers handed out by NumberFor have names here.
std::optional<std::string> TargetFormatRegistry::NameOf(FormatNumber number) const {
  auto it = names_.find(number);
  if (it == names_.end()) return std::nullopt;
  return it->second;
}

bool ClipboardContent::Has(FormatNumber f) const {
  return std::find(formats.begin(), formats.end(), f) != formats.end();
}

const TextTargetRule& X11TextTargets() {
  // For format 13, UTF8_STRING is preferred over text/plain;charset=utf-8, and only STRING counts
  // as 8-bit text.
  static const TextTargetRule rule{{"UTF8_STRING", "text/plain;charset=utf-8"}, {"STRING"}};
  return rule;
}

const TextTargetRule& MimeTextTargets() {
  // Here the preference is reversed, and both text/plain and STRING become format 1.
  static const TextTargetRule rule{{"text/plain;charset=utf-8", "UTF8_STRING"}, {"text/plain", "STRING"}};
  return rule;
}

// The outer loop runs over the rule's preference, not the owner's order. For example, targets
// {text/plain;charset=utf-8, UTF8_STRING} under the X11 rule yield UTF8_STRING. The result points
// into `targets`.
const std::string* UnicodeTextTarget(const std::vector<std::string>& targets, const TextTargetRule& rule) {
  for (const std::string& preferred : rule.unicode) {
    for (const std::string& target : targets) {
      if (target == preferred) return &target;
    }
  }
  return nullptr;
}

const std::string* PictureTarget(const std::set<std::string>& decodableImages, const std::vector<std::string>& targets,
                                 const std::map<std::string, std::vector<std::uint8_t>>& data) {
  for (const std::string& target : targets) {
    // A decodable target whose bytes could not be read is passed over, so a later one can still
    // supply the picture.
    if (decodableImages.contains(target) && data.count(target) != 0) return &target;
  }
  return nullptr;
}

ClipboardContent ContentFromTargets(TargetFormatRegistry& registry, const std::vector<std::string>& targets,
                                    const std::map<std::string, std::vector<std::uint8_t>>& data,
                                    SharedText decodedText, const TextTargetRule& rule,
                                    const SharedTargetBytes& ready) {
  const std::string* unicodeTarget = UnicodeTextTarget(targets, rule);
  const std::string* pictureTarget = PictureTarget(registry.DecodableImages(), targets, data);
  ClipboardContent content;
  for (const std::string& target : targets) {
    // A marker only sets the flag and takes no place in `formats`.
    if (IsInstanceMarker(target)) {
      content.ofAnotherInstance = true;
      continue;
    }
    if (registry.IsDecodableImage(target)) {
      // Every decodable image collapses into one format 2 entry, listed where the first of them
      // stands.
      if (!content.Has(kFormatBitmap)) content.formats.push_back(kFormatBitmap);
      if (pictureTarget && target == *pictureTarget && !content.encodedImage) {
        // `ready` is used only when it holds this same target, which saves copying a large
        // picture. data.at cannot throw here, because PictureTarget required the target to be
        // present in `data`.
        content.encodedImage = ready.bytes && ready.target == target ? ready.bytes : Bytes(data.at(target));
      }
      continue;
    }
    FormatNumber number;
    if (unicodeTarget && target == *unicodeTarget) {
      number = kFormatUnicodeText;
    } else if (std::find(rule.eightBit.begin(), rule.eightBit.end(), target) != rule.eightBit.end()) {
      number = kFormatText;
    } else {
      // A Unicode candidate that was not chosen is numbered like any other name, e.g.
      // text/plain;charset=utf-8 when UTF8_STRING is also offered.
      number = registry.NumberFor(target);
    }
    // A second target mapping to an already listed number is dropped, even when the first had no
    // bytes. Under the MIME rule, STRING after text/plain adds nothing.
    if (content.Has(number)) continue;
    content.formats.push_back(number);
    auto it = data.find(target);
    // The format stays listed even though its bytes could not be read.
    if (it == data.end()) continue;
    if (number == kFormatUnicodeText) {
      content.text = decodedText ? std::move(decodedText) : DecodeUnicodeText(it->second);
    } else {
      // Only format 1 gets the terminating zero byte.
      content.blocks[number] = Bytes(it->second, number == kFormatText);
    }
  }
  return content;
}

SharedBytes SharedTargetData(const std::map<std::string, std::vector<std::uint8_t>>& data, const std::string& target) {
  auto it = data.find(target);
  return it == data.end() ? nullptr : Bytes(it->second);
}

SharedText DecodeUnicodeText(const std::vector<std::uint8_t>& utf8) {
  return MakeSharedText(Utf8ToUtf16(std::string_view(reinterpret_cast<const char*>(utf8.data()), utf8.size())));
}

ClipboardContent TextContent(SharedText text) {
  ClipboardContent content;
  content.formats = {kFormatText, kFormatUnicodeText};
  content.text = std::move(text);
  // No block is stored: format 1 is encoded from `text` only on request.
  content.ansiFromText = true;
  return content;
}

}  // namespace tallowin
