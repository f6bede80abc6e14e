/*
 * Turns the requests that reach a running instance into actions on a session and a face.
 * SessionCommands builds the handler; HandlerOnceSet stands in while the session is being made and
 * answers with the still-starting text, which AskRunningInstanceStatus retries on. A second start
 * reads the status text InstanceStatusText writes back through ParseInstanceStatus.
 */
#include "instance/session_commands.h"

#include <QThread>
#include <QTimer>
#include <unistd.h>

#include <filesystem>
#include <sstream>

#include "base/utf.h"

namespace tallowin {
namespace {

// AskRunningInstanceStatus compares this text word for word to tell a starting instance from a
// real refusal, so both uses must stay identical.
constexpr char kStillStarting[] = "Tallowin is still starting; try again";

InstanceReply Done(std::string text = {}) { return {0, std::move(text)}; }
InstanceReply Refused(std::string text) { return {1, std::move(text)}; }

const char* State(bool on) { return on ? "on" : "off"; }

}  // namespace

std::string InstanceStatusText(Session& session, const InstanceFace& face) {
  std::ostringstream text;
  // ParseInstanceStatus looks for the "face: " and "pid: " prefixes, and the last line carries no
  // line break.
  text << State(session.Capture().On()) << "\n"
       << "face: " << face.name << "\n"
       << "pid: " << ::getpid() << "\n"
       << "clipboard: " << face.clipboard << "\n"
       << "program folder: " << Utf16ToUtf8(session.Options().programFolder);
  return text.str();
}

InstanceHandler SessionCommands(Session& session, InstanceFace face) {
  // The lambda holds the session by reference and the face by value. A command matches only with
  // its exact argument count, so "load" with two arguments ends as an unknown command.
  return [&session, face = std::move(face)](const InstanceRequest& request) -> InstanceReply {
    namespace command = instance_command;
    const std::string& c = request.command;
    const bool noArguments = request.arguments.empty();
    if (c == command::kToggle && noArguments) {
      session.Capture().Toggle();
      return Done(State(session.Capture().On()));
    }
    if ((c == command::kOn || c == command::kOff) && noArguments) {
      session.Capture().Set(c == command::kOn);
      return Done(State(session.Capture().On()));
    }
    if (c == command::kStatus && noArguments) return Done(InstanceStatusText(session, face));
    if (c == command::kShow && noArguments) {
      if (!face.show) return Refused("tallowin " + face.name + " has no window to show");
      face.show();
      return Done();
    }
    if (c == command::kLoad && request.arguments.size() == 1) {
      const std::string& path = request.arguments[0];
      std::error_code error;
      // The error_code overload means a failing check does not throw. A missing path, a folder and
      // an unreadable path are all refused.
      if (!std::filesystem::is_regular_file(path, error)) return Refused("configuration " + path + " not found");
      face.load(path);
      return Done("configuration " + path + " loaded");
    }
    if (c == command::kQuit && noArguments) {
      // After the answer has gone out.
      QTimer::singleShot(0, [quit = face.quit] { quit(); });
      return Done();
    }
    if (c == command::kOpen && !noArguments) {
      if (!face.open) return Refused("tallowin " + face.name + " takes no command line of another start");
      // The first argument is the folder and the rest are the arguments: {"/w", "a.twk"} gives
      // folder "/w" and arguments {"a.twk"}.
      return face.open(request.arguments[0], {request.arguments.begin() + 1, request.arguments.end()});
    }
    return Refused("unknown command " + c);
  };
}

InstanceHandler HandlerOnceSet(const InstanceHandler& later) {
  // `later` is read on every request, so assigning it switches all further requests over.
  return [&later](const InstanceRequest& request) { return later ? later(request) : Refused(kStillStarting); };
}

std::optional<InstanceReply> AskRunningInstanceStatus(const InstancePlace& place, std::string* error) {
  for (int attempt = 0;; ++attempt) {
    std::optional<InstanceReply> reply = SendToInstance(place, {instance_command::kStatus, {}}, error);
    // Only the still-starting refusal is retried, at most 50 times with 100 ms between tries:
    // about five seconds plus the send times.
    if (!reply || reply->status == 0 || reply->text != kStillStarting || attempt == 50) return reply;
    QThread::msleep(100);
  }
}

RunningInstance ParseInstanceStatus(const std::string& statusText) {
  RunningInstance running;
  std::istringstream lines(statusText);
  for (std::string line; std::getline(lines, line);) {
    // rfind at position 0 tests for the prefix, and 6 and 5 are the prefix lengths. A missing line
    // leaves its field empty.
    if (line.rfind("face: ", 0) == 0) running.face = line.substr(6);
    if (line.rfind("pid: ", 0) == 0) running.pid = line.substr(5);
  }
  return running;
}

std::string AlreadyRunningMessage(const RunningInstance& running) {
  const std::string who = running.face == "run" ? "tallowin run" : "the Tallowin window";
  return who + " (process " + running.pid +
         ") already captures this clipboard. Reach it with \"tallowin toggle\", \"tallowin status\" or "
         "\"tallowin quit\".";
}

}  // namespace tallowin
