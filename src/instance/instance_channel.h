#pragma once
// One Tallowin per desktop session, and the commands that reach it.
//
// The first start owns the name com.brannickmedia.Tallowin on the session bus
// and serves the interface of the same name at /com/brannickmedia/Tallowin
// (introspectable, so busctl and qdbus can call it too). Where there is no
// session bus, a lock file and a local socket in $XDG_RUNTIME_DIR (else in the
// folder the caller names) do the same: the holder of the lock serves the
// socket.
//
// A request is a command and its arguments; the answer carries the exit
// status the command line ends with and the text it prints. What a command
// does is the face's business (InstanceHandler): the channel only carries it.

#include <QLocalServer>
#include <QObject>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tallowin {

inline constexpr char kInstanceBusName[] = "com.brannickmedia.Tallowin";
inline constexpr char kInstanceObjectPath[] = "/com/brannickmedia/Tallowin";
inline constexpr char kInstanceInterface[] = "com.brannickmedia.Tallowin";

// The commands, by the names the command line and the bus interface use
// (the bus methods are capitalised: Toggle, On, ...). "open" hands over the
// command line of a second start: the working folder, then the arguments.
namespace instance_command {
inline constexpr char kToggle[] = "toggle";
inline constexpr char kOn[] = "on";
inline constexpr char kOff[] = "off";
inline constexpr char kStatus[] = "status";
inline constexpr char kShow[] = "show";
inline constexpr char kLoad[] = "load";  // one argument: the file, an absolute path
inline constexpr char kQuit[] = "quit";
inline constexpr char kOpen[] = "open";
}  // namespace instance_command

struct InstanceRequest {
  std::string command;
  std::vector<std::string> arguments;
};

struct InstanceReply {
  int status = 0;    // 0: done; 1: the instance could not do it (text says why)
  std::string text;  // printed by the command line, without a final line break
};

using InstanceHandler = std::function<InstanceReply(const InstanceRequest&)>;

// Where this process finds or starts the single instance.
struct InstancePlace {
  bool sessionBus = false;  // try the session bus first; where it cannot be reached, the lock and the socket below
  std::string busAddress;   // the bus to connect to (empty: none)
  std::string lockPath;     // the fallback's lock file
  std::string socketPath;   // the fallback's local socket
};

// The session bus when one is named (DBUS_SESSION_BUS_ADDRESS, else
// $XDG_RUNTIME_DIR/bus; without one, libdbus would start a bus of its own
// through the X display), and the lock and socket in $XDG_RUNTIME_DIR, or in
// `fallbackFolder` when that is not set, for when it cannot be reached.
InstancePlace FindInstancePlace(const std::string& fallbackFolder);

class InstanceBusObject;

class InstanceServer : public QObject {
  Q_OBJECT

 public:
  enum class Claim { kOwned, kTaken, kFailed };

  explicit InstanceServer(QObject* parent = nullptr);
  ~InstanceServer() override;

  // Claims the single instance at `place`. kOwned: requests are served
  // through `handler` on this thread's event loop from now on. kTaken: another
  // process holds it (SendToInstance reaches it). kFailed: `error` says why.
  Claim Start(const InstancePlace& place, InstanceHandler handler, std::string* error);

 private:
  Claim StartOnBus(const InstancePlace& place, std::string* error);
  Claim StartOnSocket(const InstancePlace& place, std::string* error);
  void ServeSocketClient();

  InstanceHandler handler_;
  std::unique_ptr<InstanceBusObject> busObject_;
  QString busConnectionName_;
  int lockFd_ = -1;
  QLocalServer* socketServer_ = nullptr;
};

// Sends `request` to the instance at `place` and waits for its answer.
// Nothing: no instance runs there (or it did not answer within `timeoutMs`:
// `error` then says so).
std::optional<InstanceReply> SendToInstance(const InstancePlace& place, const InstanceRequest& request,
                                            std::string* error, int timeoutMs = 10000);

}  // namespace tallowin
