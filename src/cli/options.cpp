/*
 * Matches each face's arguments against the options it lists. A CommandOption gives a name and a
 * take callback, and the kOptionValues table says how many separate values follow a name and what
 * the usage text calls them. ReadOptions walks the arguments once: it hands values to take and
 * passes leftovers to operand. Any refusal is a UsageError for ReportUsageError.
 */
#include "cli/options.h"

#include <cstdio>

#include "cli/command_line.h"

namespace tallowin {
namespace {

struct OptionValues {
  std::string_view option;
  std::size_t count;
  std::string_view names;  // as the usage text calls them
};

// A name missing from this table takes no values (count 0), as --tray does.
constexpr OptionValues kOptionValues[] = {
    {"--set", 1, "KEY=VALUE"},
    {"--config", 1, "FILE.twk"},
    {"--output", 1, "FILE"},
    {"--write-config", 1, "FILE.twk"},
    {"--row", 3, "SEARCH REPLACE MARKER"},
};

const OptionValues* ValuesOf(std::string_view option) {
  for (const OptionValues& v : kOptionValues) {
    if (v.option == option) return &v;
  }
  return nullptr;
}

bool LooksLikeOption(std::string_view argument) { return argument.size() > 1 && argument[0] == '-'; }

}  // namespace

std::size_t OptionValueCount(std::string_view option) {
  const OptionValues* values = ValuesOf(option);
  return values ? values->count : 0;
}

void ReadOptions(std::span<const std::string> args, std::span<const CommandOption> options,
                 const std::function<void(const std::string&)>& operand) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    const CommandOption* match = nullptr;
    for (const CommandOption& option : options) {
      // Names ending in '=' match by prefix, others only exactly. The first listed option that
      // matches wins.
      const bool inline_value = option.name.ends_with('=');
      if (inline_value ? a.starts_with(option.name) : a == option.name) {
        match = &option;
        break;
      }
    }
    if (match && match->name.ends_with('=')) {
      // The text after the name: "--clipboard=x11" gives "x11", and a bare "--clipboard=" gives an
      // empty value.
      const std::string value = a.substr(match->name.size());
      match->take(std::span<const std::string>(&value, 1));
      continue;
    }
    if (match) {
      const std::size_t count = OptionValueCount(a);
      // The arguments left after this one. With three args and "--row" at index 1, 3-1-1 = 1 < 3,
      // so it throws "--row needs SEARCH REPLACE MARKER". Values are taken as they come, even ones
      // starting with '-'.
      if (args.size() - i - 1 < count) {
        const OptionValues* values = ValuesOf(a);
        throw UsageError(a + " needs " + std::string(values ? values->names : "a value"));
      }
      match->take(args.subspan(i + 1, count));
      i += count;
      continue;
    }
    if (!operand || LooksLikeOption(a)) throw UsageError("unknown argument " + a);
    operand(a);
  }
}

CommandOption ClipboardOption(ClipboardChoice& choice) {
  return {"--clipboard=", [&choice](std::span<const std::string> values) {
            const std::optional<ClipboardChoice> named = ParseClipboardChoice(values[0]);
            if (!named) throw UsageError("unknown clipboard --clipboard=" + values[0]);
            choice = *named;
          }};
}

CommandOption ListOption(std::string_view name, std::vector<std::string>& values) {
  return {name, [&values](std::span<const std::string> given) { values.push_back(given[0]); }};
}

// The name is a string_view that may lack a terminating zero, so its length bounds the %.*s print.
int ReportUsageError(std::string_view name, const UsageError& error) {
  std::fprintf(stderr, "%.*s: %s\n%s", static_cast<int>(name.size()), name.data(), error.what(),
               UsageText().c_str());
  return 2;
}

}  // namespace tallowin
