#pragma once
// What a loaded configuration file does not use, line by line: for files
// written by hand. Loading never complains (a value it cannot use leaves its
// setting as it was); this says which lines those are.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tallowin {

struct ConfigurationProblem {
  std::size_t line;     // from 1
  std::string message;  // UTF-8
};

// Every line of the file's `bytes` that loading leaves unused: text before the
// first section, a line that is neither a section, a "key=value" line, a
// comment (";") nor blank, an unknown section or key, a section or key that
// stands a second time (the first one counts), and a value that is not valid
// for its setting. In line order.
std::vector<ConfigurationProblem> CheckConfiguration(std::string_view bytes);

}  // namespace tallowin
