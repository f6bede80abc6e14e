// `tallowin toggle | on | off | status | show | load FILE | quit`: a command
// for the instance that runs in this desktop session.

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/install_layout.h"
#include "base/errors.h"
#include "cli/checked_output.h"
#include "cli/command_line.h"
#include "instance/instance_channel.h"

namespace tallowin {
namespace {

constexpr char kName[] = "tallowin";
constexpr int kNoInstance = 3;

struct CommandShape {
  const char* name;
  std::size_t arguments;
};
constexpr CommandShape kCommands[] = {
    {instance_command::kToggle, 0}, {instance_command::kOn, 0},   {instance_command::kOff, 0},
    {instance_command::kStatus, 0}, {instance_command::kShow, 0}, {instance_command::kLoad, 1},
    {instance_command::kQuit, 0},
};

const CommandShape* ShapeOf(const std::string& name) {
  for (const CommandShape& shape : kCommands) {
    if (name == shape.name) return &shape;
  }
  return nullptr;
}

// Where this user's instance is found when there is no session bus and no
// runtime folder: the program folder, as the instance itself decides.
std::string FallbackFolder() {
  try {
    return StartProgramFolder();
  } catch (const TallowinError&) {
    return ".";
  }
}

}  // namespace

bool IsInstanceCommand(const std::string& name) { return ShapeOf(name) != nullptr; }

InstancePlace ThisSessionsInstancePlace() { return FindInstancePlace(FallbackFolder()); }

int RunInstanceCommand(const std::string& name, const std::vector<std::string>& args) {
  const CommandShape* shape = ShapeOf(name);
  for (const std::string& a : args) {
    if (a.size() > 1 && a[0] == '-') {
      std::fprintf(stderr, "%s %s: unknown option %s\n\n%s", kName, name.c_str(), a.c_str(), UsageText().c_str());
      return 2;
    }
  }
  if (!shape || args.size() != shape->arguments) {
    std::fprintf(stderr, "%s %s: %s\n\n%s", kName, name.c_str(),
                 shape && args.size() < shape->arguments ? "a file name is missing" : "too many arguments",
                 UsageText().c_str());
    return 2;
  }
  InstanceRequest request{name, {}};
  for (const std::string& a : args) {
    // The running instance has a working folder of its own.
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(a, error);
    request.arguments.push_back(error ? a : absolute.lexically_normal().string());
  }
  std::string error;
  const std::optional<InstanceReply> reply = SendToInstance(ThisSessionsInstancePlace(), request, &error);
  if (!reply) {
    std::fprintf(stderr, "%s: %s\n", kName,
                 error.empty() ? "no Tallowin runs in this desktop session (start it with \"tallowin\" or "
                                 "\"tallowin run\")"
                               : error.c_str());
    return kNoInstance;
  }
  if (reply->status != 0) {
    std::fprintf(stderr, "%s: %s\n", kName, reply->text.c_str());
    return reply->status;
  }
  if (reply->text.empty()) return 0;
  return WriteStandardOutput(reply->text + "\n", kName) ? 0 : 1;
}

}  // namespace tallowin
