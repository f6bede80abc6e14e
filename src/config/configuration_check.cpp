/*
 * Lists the lines of a configuration file that loading would leave unused. It builds a table of
 * every known section and key, with the rule for its value, from the same settings table and
 * ConfigSection that saving uses. It then walks the parsed lines, tracking the current section and
 * the keys already seen in it. Section and key names are compared by their upper-case form, so a
 * difference in case alone is no problem.
 */
#include "config/configuration_check.h"

#include <map>
#include <optional>
#include <set>

#include "base/case_mapping.h"
#include "base/integer_text.h"
#include "base/utf.h"
#include "config/configuration.h"
#include "config/ini_file.h"
#include "settings/capture_settings.h"
#include "settings/setting_values.h"

namespace tallowin {
namespace {

// Sections and keys compare without regard to case: the upper-case form is the key of the maps below.
std::u16string Upper(std::u16string_view name) {
  std::u16string out(name);
  // Case is mapped one UTF-16 unit at a time, the same way as IniNamesEqual.
  for (char16_t& c : out) c = UpperCaseUnit(c);
  return out;
}

// How the value of a known key is read.
enum class ValueRule { Setting, Integer };
struct KnownKey {
  ValueRule rule;
  SettingKind kind = SettingKind::Text;
};
using KnownKeys = std::map<std::u16string, std::map<std::u16string, KnownKey>>;

KnownKeys BuildKnownKeys() {
  KnownKeys known;
  for (const SettingDescriptor& d : AllSettings()) {
    if (d.kind == SettingKind::MenuFlag) continue;
    // Menu flags are skipped here. Their AS entries are added below as plain integers, next to
    // SP's five geometry keys.
    known[Upper(ConfigSection(d))][Upper(std::u16string(d.name.begin(), d.name.end()))] = {ValueRule::Setting, d.kind};
  }
  for (std::u16string_view key : {u"PF", u"PB", u"PH", u"PT", u"PL"}) known[u"SP"][Upper(key)] = {ValueRule::Integer};
  for (Setting s : {Setting::m_konfig_autosave_nie, Setting::m_konfig_autosave_alles}) {
    known[u"AS"][Upper(ExitSaveKey(s))] = {ValueRule::Integer};
  }
  return known;
}

bool ValueValid(const KnownKey& key, std::u16string_view value) {
  // Integers are trimmed before parsing, like loading's readInt. Setting values go to
  // ParseSettingValue untrimmed, just as ApplyDocument passes them.
  if (key.rule == ValueRule::Integer) return ParseIntegerText(TrimBlanks(value)).has_value();
  return ParseSettingValue(key.kind, value).has_value();
}

std::string U8(std::u16string_view s) { return Utf16ToUtf8(s); }

}  // namespace

std::vector<ConfigurationProblem> CheckConfiguration(std::string_view bytes) {
  // The table is built on the first call and shared by every later one.
  static const KnownKeys known = BuildKnownKeys();
  const IniDocument doc = IniDocument::Parse(bytes);
  std::vector<ConfigurationProblem> problems;
  const auto note = [&problems](std::size_t index, std::string message) {
    // Adding one to the 0-based index gives line numbers that start at 1.
    problems.push_back({index + 1, std::move(message)});
  };

  std::set<std::u16string> seenSections;
  std::set<std::u16string> seenKeys;
  std::optional<std::u16string> section;  // the current section's upper-case name
  bool sectionCounts = false;             // known, and its first occurrence
  const std::vector<std::u16string>& lines = doc.lines();
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::u16string_view line = lines[i];
    if (TrimBlanks(line).empty()) continue;
    if (const auto name = IniSectionName(line)) {
      section = Upper(*name);
      // The keys seen are reset at every section line, a repeated section's included.
      seenKeys.clear();
      const bool first = seenSections.insert(*section).second;
      sectionCounts = false;
      if (!known.contains(*section)) {
        note(i, "unknown section [" + U8(*name) + "]");
      } else if (!first) {
        note(i, "section [" + U8(*name) + "] stands a second time: its lines are not read (the first one counts)");
      } else {
        sectionCounts = true;
      }
      continue;
    }
    // The line cannot be empty here, because blank lines were skipped above. Only a ';' in the
    // first column makes a comment.
    if (line.front() == u';') continue;  // a comment
    if (!section) {
      note(i, "text before the first section");
      continue;
    }
    const auto key = IniKeyOf(line);
    if (!key) {
      note(i, "not a \"key=value\" line");
      continue;
    }
    // Key lines of an unknown or repeated section are not checked one by one. A line without "="
    // there is still reported, though.
    if (!sectionCounts) continue;  // the section's own line is named already
    const auto& keys = known.at(*section);
    const auto found = keys.find(Upper(*key));
    if (found == keys.end()) {
      note(i, "unknown key " + U8(*key) + " in section [" + U8(*section) + "]");
      continue;
    }
    // The upper-case name is what is recorded, so "pf" after "PF" counts as a repeat.
    if (!seenKeys.insert(found->first).second) {
      note(i, "key " + U8(*key) + " stands a second time in its section (the first one counts)");
      continue;
    }
    // The value is everything after the first "=", untrimmed, as Read returns it.
    const std::u16string_view value = line.substr(line.find(u'=') + 1);
    if (!ValueValid(found->second, value)) {
      note(i, "value \"" + U8(value) + "\" is not valid for " + U8(*key) + " (a whole number is expected)");
    }
  }
  return problems;
}

}  // namespace tallowin
