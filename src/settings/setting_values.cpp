/*
 * Converts setting values to and from the one text form used by the configuration files and
 * `--set`. ParseSettingValue and FormatSettingValue pick the conversion by kind. Memos go through
 * the line-break encoding, and numeric and on/off kinds are trimmed of blanks before parsing.
 */
#include "settings/setting_values.h"

#include "base/integer_text.h"

namespace tallowin {

std::u16string EncodeLineBreaks(std::u16string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    // A CR LF pair gives a single U+000B, so "a\r\nb" is written as "a\vb" and read back as
    // "a\nb", not as two breaks.
    if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
      out += u'\v';
      ++i;
    } else if (c == u'\r' || c == u'\n') {
      out += u'\v';
    } else {
      out += c;
    }
  }
  return out;
}

std::u16string DecodeLineBreaks(std::u16string_view text) {
  std::u16string out(text);
  for (char16_t& c : out) {
    // Decoding does not restore the original breaks: CR LF and a lone CR both come back as LF.
    if (c == u'\v') c = u'\n';
  }
  return out;
}

std::u16string_view TrimBlanks(std::u16string_view text) {
  const auto blank = [](char16_t c) { return c == u' ' || c == u'\t'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

std::optional<CaptureSettings::Value> ParseSettingValue(SettingKind kind, std::u16string_view text) {
  // A number written by hand with blanks around it ("cb_textadd = 1") is that
  // number; a text keeps its blanks, they may be meant.
  if (kind != SettingKind::Text && kind != SettingKind::EditableChoice && kind != SettingKind::Memo) {
    text = TrimBlanks(text);
  }
  switch (kind) {
    case SettingKind::Text:
    case SettingKind::EditableChoice:
      return CaptureSettings::Value(std::u16string(text));
    case SettingKind::Memo:
      return CaptureSettings::Value(DecodeLineBreaks(text));
    case SettingKind::Integer:
      if (auto number = ParseIntegerText(text)) return CaptureSettings::Value(*number);
      return std::nullopt;
    case SettingKind::Flag:
    case SettingKind::Choice:
    case SettingKind::Visibility:
    case SettingKind::MenuFlag:
      // Any whole number is accepted, so "0" is off and "1", "-1" or "2" are on. A text that is no
      // number yields nothing rather than off.
      if (auto number = ParseIntegerText(text)) return CaptureSettings::Value(*number != 0);
      return std::nullopt;
  }
  return std::nullopt;
}

std::u16string FormatSettingValue(SettingKind kind, const CaptureSettings::Value& value) {
  switch (kind) {
    case SettingKind::Text:
    case SettingKind::EditableChoice:
      // std::get throws std::bad_variant_access when the value holds a different alternative from
      // the one this kind expects.
      return std::get<std::u16string>(value);
    case SettingKind::Memo:
      return EncodeLineBreaks(std::get<std::u16string>(value));
    case SettingKind::Integer:
      return DecimalText(std::get<std::int32_t>(value));
    case SettingKind::Flag:
    case SettingKind::Choice:
    case SettingKind::Visibility:
    case SettingKind::MenuFlag:
      return std::get<bool>(value) ? u"1" : u"0";
  }
  return {};
}

}  // namespace tallowin
