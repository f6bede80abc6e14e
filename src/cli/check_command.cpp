// `tallowin check FILE.twk...`: the lines of configuration files written by
// hand that loading leaves unused, with their line numbers.

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "cli/checked_output.h"
#include "cli/command_line.h"
#include "config/configuration_check.h"

namespace tallowin {

// Each file is checked in turn, and the command goes on past an unreadable one. So the exit status
// is 1 when any file fails to open or has an unused line, while status 2 comes only from the
// argument checks before any file is read.
int RunCheckCommand(const std::vector<std::string>& args) {
  constexpr char kName[] = "tallowin check";
  if (args.empty()) {
    std::fprintf(stderr, "%s: a file name is missing\n\n%s", kName, UsageText().c_str());
    return 2;
  }
  for (const std::string& a : args) {
    // A lone "-" passes as a file name. Anything longer that starts with '-' ends the command with
    // status 2 before any file is opened.
    if (a.size() > 1 && a[0] == '-') {
      std::fprintf(stderr, "%s: unknown option %s\n\n%s", kName, a.c_str(), UsageText().c_str());
      return 2;
    }
  }
  bool clean = true;
  std::string report;
  for (const std::string& path : args) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "%s: cannot read %s\n", kName, path.c_str());
      clean = false;
      continue;
    }
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::vector<ConfigurationProblem> problems = CheckConfiguration(bytes);
    for (const ConfigurationProblem& p : problems) {
      report += path + ":" + std::to_string(p.line) + ": " + p.message + "\n";
    }
    clean = clean && problems.empty();
  }
  // Problems from all files are collected first and written in one go. A failed write returns 1
  // even when every file was clean.
  if (!report.empty() && !WriteStandardOutput(report, kName)) return 1;
  return clean ? 0 : 1;
}

}  // namespace tallowin
