#pragma once
// The one reading of a command line's options for every face: each face lists
// the options it takes and what each one does with its values; how many values
// follow an option, and what they are called, is known here once.

#include <cstddef>
#include <functional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "wayland/backend_choice.h"

namespace tallowin {

// Bad usage: the face says so, with the usage text, and ends with status 2.
class UsageError : public std::runtime_error {
  using std::runtime_error::runtime_error;
};

// One option a face takes. A name ending in "=" carries its value in the same
// argument ("--clipboard=x11"); any other name is followed by the values
// OptionValueCount gives it.
struct CommandOption {
  std::string_view name;
  std::function<void(std::span<const std::string> values)> take;
};

// Reads `args` in order: an option of `options` hands its values to its `take`;
// any other argument goes to `operand`, which refuses one it cannot use by
// throwing UsageError. Without an `operand`, or for an argument that looks like
// an option ("-x", not "-"), it is "unknown argument ARG". Throws UsageError.
void ReadOptions(std::span<const std::string> args, std::span<const CommandOption> options,
                 const std::function<void(const std::string&)>& operand = {});

// --clipboard=wayland|x11 into `choice`; another name is "unknown clipboard ARG".
CommandOption ClipboardOption(ClipboardChoice& choice);
// An option with one value, appended to `values` (--set, --config).
CommandOption ListOption(std::string_view name, std::vector<std::string>& values);

// Writes "NAME: MESSAGE" and the usage text to standard error; returns 2.
int ReportUsageError(std::string_view name, const UsageError& error);

}  // namespace tallowin
