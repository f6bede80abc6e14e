#pragma once
// What a running instance does with the commands that reach it: the capture
// switch and the state are the session's; showing, loading, ending and taking
// over a second start's command line are the face's.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "desktop/session.h"
#include "instance/instance_channel.h"

namespace tallowin {

struct InstanceFace {
  std::string name;       // "window" or "run"
  std::string clipboard;  // the backend: "X11" or "Wayland"
  // Shows and raises the window; empty: the face has none.
  std::function<void()> show;
  // Loads an existing configuration file as the menu does.
  std::function<void(const std::string& path)> load;
  // Ends the program as its Close entry does. Runs after the answer is out.
  std::function<void()> quit;
  // Takes over a second start's command line: the configuration files and the
  // --set values (`arguments`, read in `folder`). Empty: the face refuses.
  std::function<InstanceReply(const std::string& folder, const std::vector<std::string>& arguments)> open;
};

// The text `tallowin status` prints: "on" or "off" first, then one line each
// for the face, the process id, the clipboard and the program folder.
std::string InstanceStatusText(Session& session, const InstanceFace& face);

// Serves every command for `session` and `face`; both must outlive the handler.
InstanceHandler SessionCommands(Session& session, InstanceFace face);

// The handler a face claims the instance with before its session exists: it
// answers "still starting" (status 1) until `later` holds a handler. `later`
// must outlive the returned handler.
InstanceHandler HandlerOnceSet(const InstanceHandler& later);

// The running instance's status, asked again while it is still starting (for
// up to five seconds). Nothing when none answers; `error` may say why.
std::optional<InstanceReply> AskRunningInstanceStatus(const InstancePlace& place, std::string* error);

// What a start finds when another instance already runs there, for the
// message that names it: its status text's face and process id.
struct RunningInstance {
  std::string face;
  std::string pid;
};
RunningInstance ParseInstanceStatus(const std::string& statusText);

// The message a start that must not run beside `running` gives.
std::string AlreadyRunningMessage(const RunningInstance& running);

}  // namespace tallowin
